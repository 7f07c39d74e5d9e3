#pragma once
// Booking of a first-visit patient into the tapped free slot: completes the appointment prepared in
// PrimaryTask (names and phone, no patient id) and sends it with addTask.

#include "views/addtask/BookingForm.h"

// clang-format off
#define ORVANTA_CREATEPRIMARYTASKVIEW_TEXTS(P, K)                                                \
    P(patientCaption, QT_TRANSLATE_NOOP("addtaskView", "createPrimaryTaskView.patient.caption")) \
    K(title, QT_TRANSLATE_NOOP("addtaskView", "createPrimaryTaskView.title"))
// clang-format on

namespace orvanta {

class createPrimaryTaskView : public orvanta::BookingForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(CreatePrimaryTaskViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::BookingForm, ORVANTA_CREATEPRIMARYTASKVIEW_TEXTS)
    // The prepared patient as the doctor entered him: names, then the phone; "" when none is prepared.
    Q_PROPERTY(QString patientNameText READ patientNameText NOTIFY preparedTaskChanged)
    Q_PROPERTY(QString patientPhoneText READ patientPhoneText NOTIFY preparedTaskChanged)

public:
    explicit createPrimaryTaskView(ScreenStack& stack);
    ~createPrimaryTaskView() override;

    QString title() const override;
    QString patientNameText() const;
    QString patientPhoneText() const;

    void show() override { createPrimaryTaskView_showHandler(); }
    Q_INVOKABLE void createPrimaryTaskView_showHandler();

    void createtaskButton_clickHandler() override;
    void homeButton_clickHandler() override;
    void addTaskResult_resultHandler(bool result) override;
    // The new patient's names typed on the screen before are input too, until booked.
    bool hasUnsavedInput() const override;
    void discardInput() override;

signals:
    void preparedTaskChanged();
};

}  // namespace orvanta
