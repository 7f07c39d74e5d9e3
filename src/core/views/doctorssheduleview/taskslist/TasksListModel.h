#pragma once
// The schedule list as rows: one per entry of tasks_dataprovider, in the server's order. Each row
// carries what its renderer decides (kind, label, message, colour, height, picture), so the QML
// delegate stays one light item whatever the length of the day.

#include "valueObjects/Records.h"
#include "views/doctorssheduleview/DayAtAGlance.h"

#include <QAbstractListModel>

namespace orvanta {

class TasksListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        RendererRole = Qt::UserRole + 1,  // "taskpatient_itemrenderer" or "addtask_itemrenderer"
        LabelRole,
        MessageRole,
        BackgroundColorRole,
        MinHeightRole,
        IconSourceRole,  // "" without a picture
        IconWidthRole,
        IconHeightRole,
        EntryRole,  // the record, for QML that wants a field
        AccessibleTextRole,  // the whole row as a screen reader says it
        IsNextRole,  // the next appointment of today
        NowFractionRole,  // where the current time crosses this row (0 top, 1 bottom); -1: not here
    };

    explicit TasksListModel(QObject* parent = nullptr);

    // The list's normal alternating row colours.
    static inline const QString EVEN_ROW_COLOR = QStringLiteral("#FFFFFF");
    static inline const QString ODD_ROW_COLOR = QStringLiteral("#EDF3F4");
    static QString alternatingColor(int index) { return index % 2 ? ODD_ROW_COLOR : EVEN_ROW_COLOR; }

    // The row kind of an entry: only is_plus_object 1 is an appointment.
    static QString tasksList_itemRendererFunction(const OrvantaMobileDoctorService_TaskPatient& entry);

    void setList(const ListPtr& list);
    ListPtr list() const { return m_list; }
    int count() const { return rowCount(); }
    // The entry of a row; null for a row out of range or an empty element.
    OrvantaMobileDoctorService_TaskPatientPtr entryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Texts follow the interface language.
    void retranslate();

    // Today's time line and next appointment; an invalid mark (row -1) takes them away.
    void setNowMark(const NowMark& mark);
    NowMark nowMark() const { return m_now; }

    static QString accessibleText(const OrvantaMobileDoctorService_TaskPatient& entry);

signals:
    void countChanged();

private:
    void rowsChanged(int a, int b, const QList<int>& roles);

    ListPtr m_list;
    NowMark m_now;
};

}  // namespace orvanta
