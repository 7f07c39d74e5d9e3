#pragma once
// What a screen reader's actions do to a control: the same as a tap. Qt's bridge reports a
// Controls button's "Press" as done without clicking it, so each control forwards its
// accessibility actions here:
//
//   ToolButton { Accessible.onPressAction: Operable.tap() }
//
// A combo box's entries, which Qt may build itself, are wired as its list opens:
//
//   ComboBox { Operable.listEntries: true; Accessible.onPressAction: Operable.tap() }

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class Operable : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_NAMED_ELEMENT(Operable)
    QML_UNCREATABLE("Operable is an attached property")
    QML_ATTACHED(Operable)
    // A combo box's entries act on a screen reader's press as on a tap, and are named by their text.
    Q_PROPERTY(bool listEntries READ listEntries WRITE setListEntries NOTIFY listEntriesChanged)

public:
    explicit Operable(QObject* attachee);
    ~Operable() override;

    static Operable* qmlAttachedProperties(QObject* object);

    // A button clicks (a checkable one toggles first), a combo box opens or closes its list, a
    // text field takes the focus and asks for the keyboard. A disabled control does nothing.
    Q_INVOKABLE void tap();

    bool listEntries() const { return m_listEntries; }
    void setListEntries(bool on);

    // Gives the focus to the first entry under the item that takes it, in the order they stand;
    // false when there is none.
    Q_INVOKABLE bool focusFirstEntry(QQuickItem* within);
    // Gives the item the focus and tells a screen reader where it now stands: Qt does not tell it
    // of every move (one inside a popup, one handed on by a wheel).
    Q_INVOKABLE void moveFocus(QQuickItem* to);
    // Whether the focus has no control to stand on: nowhere, on a page or frame, or still inside
    // the item (a popup that is closing). Focus a tap has given a control is not taken away.
    Q_INVOKABLE bool focusAdrift(QQuickItem* within) const;

    // What a tap does on that object, as tap() does on the attachee.
    static void tapOn(QObject* target);

    // The object's accessibility properties (what QML calls Accessible), made when missing.
    static QObject* accessibleOf(QObject* object);

    // A screen reader switched on while a combo box's list is open finds its entries named.
    void accessibilityActiveChanged(bool active) override;

signals:
    void listEntriesChanged();

private slots:
    void followPopup();
    void wireEntries();
    void entryPressed();

private:
    QPointer<QObject> m_target;
    bool m_listEntries = false;
};
