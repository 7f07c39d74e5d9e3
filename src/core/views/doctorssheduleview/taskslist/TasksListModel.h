#pragma once
// The schedule list as rows: one per entry of tasks_dataprovider, in the server's order. Each row
// carries what its renderer decides (kind, label, message, colour, height, picture), so the QML
// delegate stays one light item whatever the length of the day.

#include "valueObjects/Records.h"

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

signals:
    void countChanged();

private:
    ListPtr m_list;
};

}  // namespace orvanta
