#pragma once
// The booking choice for a tapped free slot: a registered patient, a new patient, or back.

#include "views/addtask/BookingScreen.h"

namespace orvanta {

class addtaskView : public orvanta::BookingScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(AddtaskViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString homeButtonLabel READ homeButtonLabel NOTIFY textsChanged)
    Q_PROPERTY(QString regularPatientCreateTaskButtonLabel READ regularPatientCreateTaskButtonLabel NOTIFY textsChanged)
    Q_PROPERTY(QString primaryPatientCreateTaskButtonLabel READ primaryPatientCreateTaskButtonLabel NOTIFY textsChanged)
    Q_PROPERTY(QString slotCaption READ slotCaption NOTIFY textsChanged)
    Q_PROPERTY(QString choiceCaption READ choiceCaption NOTIFY textsChanged)
    Q_PROPERTY(QString regularPatientCreateTaskButtonHint READ regularPatientCreateTaskButtonHint NOTIFY textsChanged)
    Q_PROPERTY(QString primaryPatientCreateTaskButtonHint READ primaryPatientCreateTaskButtonHint NOTIFY textsChanged)
    // The slot being booked, so the doctor sees what he tapped: date with weekday, and its times.
    Q_PROPERTY(QString slotDateText READ slotDateText NOTIFY textsChanged)
    Q_PROPERTY(QString slotTimeText READ slotTimeText NOTIFY textsChanged)

public:
    explicit addtaskView(ScreenStack& stack);

    QString title() const;
    QString homeButtonLabel() const;
    QString regularPatientCreateTaskButtonLabel() const;
    QString primaryPatientCreateTaskButtonLabel() const;
    QString slotCaption() const { return text("addtaskView.slot.caption"); }
    QString choiceCaption() const { return text("addtaskView.choice.caption"); }
    QString regularPatientCreateTaskButtonHint() const
    {
        return text("addtaskView.regularPatientCreateTaskButton.hint");
    }
    QString primaryPatientCreateTaskButtonHint() const
    {
        return text("addtaskView.primaryPatientCreateTaskButton.hint");
    }
    QString slotDateText() const;
    QString slotTimeText() const;

    Q_INVOKABLE void homeButton_clickHandler() override;
    Q_INVOKABLE void regularPatientCreateTaskButton_clickHandler();
    Q_INVOKABLE void primaryPatientCreateTaskButton_clickHandler();
};

// "9:00 – 9:30", "9:00" for a slot without an end, "" without a slot.
QString slotTimeRange(const QVariant& start, const QVariant& end);

}  // namespace orvanta
