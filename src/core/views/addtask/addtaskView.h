#pragma once
// The booking choice for a tapped free slot: a registered patient, a new patient, or back.

#include "views/addtask/BookingScreen.h"

// clang-format off
#define ORVANTA_ADDTASKVIEW_TEXTS(P, K)                                                                                          \
    P(title, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.title"))                                                              \
    P(homeButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.homeButton.label"))                                         \
    P(regularPatientCreateTaskButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.regularPatientCreateTaskButton.label")) \
    P(primaryPatientCreateTaskButtonLabel, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.primaryPatientCreateTaskButton.label")) \
    P(slotCaption, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.slot.caption"))                                                 \
    P(choiceCaption, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.choice.caption"))                                             \
    P(regularPatientCreateTaskButtonHint, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.regularPatientCreateTaskButton.hint"))   \
    P(primaryPatientCreateTaskButtonHint, QT_TRANSLATE_NOOP("addtaskView", "addtaskView.primaryPatientCreateTaskButton.hint"))
// clang-format on

namespace orvanta {

class addtaskView : public orvanta::BookingScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(AddtaskViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::BookingScreen, ORVANTA_ADDTASKVIEW_TEXTS)
    // The slot being booked, so the doctor sees what he tapped: date with weekday, and its times.
    Q_PROPERTY(QString slotDateText READ slotDateText NOTIFY textsChanged)
    Q_PROPERTY(QString slotTimeText READ slotTimeText NOTIFY textsChanged)

public:
    explicit addtaskView(ScreenStack& stack);

    QString slotDateText() const;
    QString slotTimeText() const;

    Q_INVOKABLE void homeButton_clickHandler() override;
    Q_INVOKABLE void regularPatientCreateTaskButton_clickHandler();
    Q_INVOKABLE void primaryPatientCreateTaskButton_clickHandler();
};

// "9:00 – 9:30", "9:00" for a slot without an end, "" without a slot.
QString slotTimeRange(const QVariant& start, const QVariant& end);

}  // namespace orvanta
