/*
 * Carries a screen reader's press over to a Qt Quick control by calling the control's own methods
 * and signals by name, and moves the focus for it. One object is attached per control and guards
 * it with a QPointer. For a combo box, setListEntries() starts a chain: followPopup() hooks the
 * popup's opened(), which runs wireEntries(), which ties the entries' press actions to
 * entryPressed() and so to tapOn(). Since popups can be replaced and rows built late, the wiring
 * steps may run again and rely on unique connections.
 */
#include "Operable.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMetaType>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {

// Depth first, in child order. The search doesn't go inside a button it has found, so buttons
// nested in another button are left out. A null item gives an empty list.
QList<QQuickItem*> buttonsUnder(QQuickItem* item)
{
    QList<QQuickItem*> out;
    if (!item)
        return out;
    for (QQuickItem* child : item->childItems()) {
        if (child->inherits("QQuickAbstractButton"))
            out << child;
        else
            out << buttonsUnder(child);
    }
    return out;
}

// The item must not be null. A hidden or disabled child is skipped with its whole subtree, and a
// child that qualifies wins over anything inside it.
QQuickItem* firstEntryUnder(QQuickItem* item)
{
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab() || child->inherits("QQuickAbstractButton"))
            return child;
        if (QQuickItem* inner = firstEntryUnder(child))
            return inner;
    }
    return nullptr;
}

}  // namespace

Operable::Operable(QObject* attachee)
    : QObject(attachee)
    , m_target(attachee)
{
}

void Operable::setListEntries(bool on)
{
    // Once on, for the combo box's life.
    if (!on || m_listEntries || !m_target || !m_target->inherits("QQuickComboBox"))
        return;
    connect(m_target, SIGNAL(popupChanged()), this, SLOT(followPopup()));
    // The connection above only reports a later popup; this call hooks the one already there.
    followPopup();
    QAccessible::installActivationObserver(this);
    m_listEntries = true;
    emit listEntriesChanged();
}

Operable::~Operable()
{
    // Only an object that got through setListEntries() was registered as an observer.
    if (m_listEntries)
        QAccessible::removeActivationObserver(this);
}

void Operable::accessibilityActiveChanged(bool active)
{
    QObject* popup = m_target ? m_target->property("popup").value<QObject*>() : nullptr;
    // After the controls have set up their own accessibility.
    if (active && popup && popup->property("visible").toBool())
        QMetaObject::invokeMethod(this, &Operable::wireEntries, Qt::QueuedConnection);
}

Operable* Operable::qmlAttachedProperties(QObject* object)
{
    // The attachee becomes the QObject parent, so this object is deleted along with it.
    return new Operable(object);
}

void Operable::tap()
{
    tapOn(m_target);
}

void Operable::tapOn(QObject* target)
{
    auto* item = qobject_cast<QQuickItem*>(target);
    if (!item || !item->isEnabled() || !item->isVisible())
        return;
    if (item->inherits("QQuickComboBox")) {
        if (QObject* popup = item->property("popup").value<QObject*>())
            QMetaObject::invokeMethod(popup, popup->property("visible").toBool() ? "close" : "open");
    } else if (item->inherits("QQuickAbstractButton")) {
        if (item->property("checkable").toBool()) {
            QMetaObject::invokeMethod(item, "toggle");
            // Calling toggle() from code changes the checked state but emits no toggled(), which
            // Qt keeps for user action. It is emitted here by hand, after the change and before
            // clicked(), so handlers read the new state.
            QMetaObject::invokeMethod(item, "toggled");
        }
        QMetaObject::invokeMethod(item, "clicked");
    } else if (item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
        item->forceActiveFocus(Qt::OtherFocusReason);
        QGuiApplication::inputMethod()->show();
    }
}

bool Operable::focusFirstEntry(QQuickItem* within)
{
    QQuickItem* entry = within ? firstEntryUnder(within) : nullptr;
    if (entry)
        moveFocus(entry);
    return entry != nullptr;
}

void Operable::moveFocus(QQuickItem* to)
{
    if (!to)
        return;
    to->forceActiveFocus(Qt::OtherFocusReason);
    // The item may have handed the focus on.
    QQuickItem* focused = to->window() ? to->window()->activeFocusItem() : nullptr;
    if (QAccessible::isActive() && focused) {
        // The event names the item that really holds the focus, which may be a child of the one
        // asked for.
        QAccessibleEvent event(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

bool Operable::focusAdrift(QQuickItem* within) const
{
    QQuickItem* focused = within && within->window() ? within->window()->activeFocusItem() : nullptr;
    // An item is not its own ancestor, so focus on `within` itself goes on to the test below.
    if (!focused || within->isAncestorOf(focused))
        return true;
    return !focused->activeFocusOnTab() && !focused->inherits("QQuickAbstractButton")
        && !focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

QObject* Operable::accessibleOf(QObject* object)
{
    // QML's Accessible type is private to Qt; its registered name reaches it.
    static const QMetaObject* type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!object || !type)
        return nullptr;
    return qmlAttachedPropertiesObject(object, qmlAttachedPropertiesFunction(object, type), true);
}

void Operable::followPopup()
{
    QObject* popup = m_target ? m_target->property("popup").value<QObject*>() : nullptr;
    if (popup)
        connect(popup, SIGNAL(opened()), this, SLOT(wireEntries()), Qt::UniqueConnection);
}

void Operable::wireEntries()
{
    QObject* popup = m_target ? m_target->property("popup").value<QObject*>() : nullptr;
    auto* list = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!list)
        return;
    // A long list builds more entries as it scrolls.
    if (auto* rows = list->property("contentItem").value<QQuickItem*>())
        connect(rows, &QQuickItem::childrenChanged, this, &Operable::wireEntries, Qt::UniqueConnection);
    for (QQuickItem* entry : buttonsUnder(list)) {
        QObject* accessible = accessibleOf(entry);
        if (!accessible)
            continue;
        // This slot runs again on each opening and whenever rows are added; without the unique
        // connection, one press would tap the same entry several times.
        connect(accessible, SIGNAL(pressAction()), this, SLOT(entryPressed()), Qt::UniqueConnection);
        // The entries Qt builds come without a name while a screen reader is on.
        if (accessible->property("name").toString().isEmpty())
            accessible->setProperty("name", entry->property("text"));
    }
}

void Operable::entryPressed()
{
    // The entry's accessibility object lives on the entry.
    if (QObject* accessible = sender())
        tapOn(accessible->parent());
}
