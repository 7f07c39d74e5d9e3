#pragma once
// Booking of a registered patient into the tapped free slot: the patient is found by name through
// the auto-complete box, then the appointment goes out with addTask.

#include "views/addtask/BookingForm.h"

#include <QPointer>

// clang-format off
#define ORVANTA_CREATEREGULARTASKVIEW_TEXTS(P, K)                                                                \
    P(patientCaption, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.patient.caption"))                 \
    P(patientsComboBoxPrompt, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.patientsComboBox.prompt")) \
    K(title, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.title"))                                    \
    K(searchTooShort, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.search.tooShort"))                 \
    K(searchNothingFound, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.search.nothingFound"))         \
    K(patientMissing, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.patient.missing"))                 \
    K(newPatientOfferLabel, QT_TRANSLATE_NOOP("addtaskView", "createRegularTaskView.newPatientOffer.label"))
// clang-format on

namespace orvanta {

class createRegularTaskView : public orvanta::BookingForm {
    Q_OBJECT
    QML_NAMED_ELEMENT(CreateRegularTaskViewController)
    QML_UNCREATABLE("Screens are built by the screen stack")
    ORVANTA_TEXTS(orvanta::BookingForm, ORVANTA_CREATEREGULARTASKVIEW_TEXTS)

    // The current search hits (OrvantaMobileDoctorService_LazyPatient records).
    Q_PROPERTY(QVariantList patientCollection READ patientCollectionValues NOTIFY patientCollectionChanged)
    // What the box lists: the hits that match the typed text, as {"index": position in
    // patientCollection, "label": patient_fio}.
    Q_PROPERTY(QVariantList patientsShownItems READ patientsShownItems NOTIFY patientsShownItemsChanged)
    // The box lists its hits while something is typed and no hit is chosen.
    Q_PROPERTY(bool patientsListVisible READ patientsListVisible NOTIFY patientsListVisibleChanged)
    Q_PROPERTY(QString patientsComboBoxText READ patientsComboBoxText NOTIFY patientsComboBoxTextChanged)
    // Position of the chosen hit in patientCollection; -1 or -3 when none is chosen.
    Q_PROPERTY(int patientsSelectedIndex READ patientsSelectedIndex NOTIFY patientsSelectedIndexChanged)
    // The box's "contentBackgroundColor": 0xFFFFFF at open, 0xFCD4CF for nothing chosen, 0xCFFCD0.
    Q_PROPERTY(int patientsComboBoxColor READ patientsComboBoxColor NOTIFY patientsComboBoxColorChanged)
    Q_PROPERTY(QString patientsComboBoxColorName READ patientsComboBoxColorName NOTIFY patientsComboBoxColorChanged)
    // Said under the box while no patient is chosen: too few letters to search, nothing found, or
    // (after a create without a patient) that one must be chosen; "" otherwise.
    Q_PROPERTY(QString patientHintText READ patientHintText NOTIFY patientHintChanged)
    // Where the search cannot find the patient, the way on to the new-patient form with the typed
    // name; its label names him.
    Q_PROPERTY(bool newPatientOfferVisible READ newPatientOfferVisible NOTIFY patientHintChanged)
    Q_PROPERTY(QString newPatientOfferLabel READ newPatientOfferLabel NOTIFY patientHintChanged)

public:
    static constexpr int COLOR_OPEN = 0xFFFFFF;
    static constexpr int COLOR_NOT_CHOSEN = 0xFCD4CF;
    static constexpr int COLOR_CHOSEN = 0xCFFCD0;
    static constexpr int SEARCH_MIN_LENGTH = 3;  // in 16-bit text units

    explicit createRegularTaskView(ScreenStack& stack);
    ~createRegularTaskView() override;

    QString title() const override;

    QList<OrvantaMobileDoctorService_LazyPatientPtr> patientCollection() const { return m_patients; }
    QVariantList patientCollectionValues() const;
    QVariantList patientsShownItems() const;
    QString patientsComboBoxText() const { return m_typedText; }
    bool patientsListVisible() const;
    int patientsSelectedIndex() const { return m_patientIndex; }
    int patientsComboBoxColor() const { return m_color; }
    QString patientsComboBoxColorName() const { return ServerMessanger::colorName(m_color); }
    OrvantaMobileDoctorService_LazyPatientPtr chosenPatient() const;
    QString patientHintText() const;
    bool newPatientOfferVisible() const;
    QString newPatientOfferLabel() const;
    // The typed name prepared as a first-visit patient (first word the last name, the second the
    // first name, the rest the middle name), and on to his details.
    Q_INVOKABLE void newPatientOffer_clickHandler();

    void show() override { createRegularTaskView_showHandler(); }
    Q_INVOKABLE void createRegularTaskView_showHandler();

    // Every edit of the box's text by the doctor. Entering characters raises the typed-text
    // event; a pure deletion does not. A chosen hit whose name is no longer the text is let go.
    Q_INVOKABLE void patientsComboBox_textEdited(const QString& text);
    // The typed-text event: warning colour, and a search from three characters on.
    Q_INVOKABLE void patientsComboBox_textInputHandler();
    // The doctor picks a listed item (a row of patientsShownItems).
    Q_INVOKABLE void patientsComboBox_pickShownItem(int row);
    Q_INVOKABLE void patientsComboBox_changeHandler();
    void getLazyPatientsResult_resultHandler(
        const orvanta::RecordList<orvanta::OrvantaMobileDoctorService_LazyPatient>& hits);

    void createtaskButton_clickHandler() override;
    void homeButton_clickHandler() override;
    // Back closes the list of hits first; the next edit of the text opens it again.
    bool backRequested() override;
    bool hasUnsavedInput() const override { return !m_typedText.isEmpty() || BookingForm::hasUnsavedInput(); }

    // The rule by which the box narrows its list: every word of the typed text occurs in the name,
    // folded the way the server folds it (case, apostrophes, spaces).
    static bool hitMatches(const QString& fio, const QString& typed);

signals:
    void patientCollectionChanged();
    void patientsShownItemsChanged();
    void patientsListVisibleChanged();
    void patientsComboBoxTextChanged();
    void patientsSelectedIndexChanged();
    void patientsComboBoxColorChanged();
    void patientHintChanged();

protected:
    // The remote search; `serial` tells its answer apart from those of earlier searches.
    virtual void callGetLazyPatients(const QString& searchText, quint64 serial);
    // Only the answer to the newest search may replace the hits: an older one would list names for
    // a text the doctor has typed past.
    void searchAnswered(quint64 serial, const RecordList<OrvantaMobileDoctorService_LazyPatient>& hits);
    // A new, empty record for each create.
    virtual OrvantaMobileDoctorService_TaskPtr newTaskRecord();

private:
    void setPatientsSelectedIndex(int index);
    void setColor(int color);
    void setTypedText(const QString& text);

    QList<OrvantaMobileDoctorService_LazyPatientPtr> m_patients;
    QString m_typedText;
    int m_patientIndex = NOTHING_SELECTED;
    int m_color = COLOR_OPEN;
    bool m_listDismissed = false;
    bool m_patientMissing = false;  // a create found no patient chosen
    quint64 m_searchSerial = 0;
    quint64 m_answeredSerial = 0;  // the newest search whose hits have arrived
    // The responder of the newest search; each search has its own, which knows the search's serial.
    QPointer<Responder<RecordList<OrvantaMobileDoctorService_LazyPatient>>> getLazyPatientsResult;
};

}  // namespace orvanta
