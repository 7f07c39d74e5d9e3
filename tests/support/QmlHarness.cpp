/*
 * Drives the real app window from a test, with mouse and key events sent to the window as a user's
 * would be. start() has to succeed first, since the window and its pages exist only after loading.
 * Actions find their target through item(), refuse one that is not shown, and turn its position
 * into window coordinates. Waiting is done by polling while the event loop runs, so animations,
 * bindings and focus changes go on meanwhile.
 */
#include "QmlHarness.h"

#include "ShownScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest/quicktest.h>
#include <QTest>

// A statically linked QML plugin has to be imported by name, or the engine would not find its
// module.
Q_IMPORT_QML_PLUGIN(OrvantaPlugin)

namespace testsupport {

namespace {
bool isShown(const QQuickItem* i)
{
    // isVisible() already takes hidden parents into account; opacity is the item's own, so a
    // transparent parent goes unnoticed.
    return i && i->isVisible() && i->window() && i->opacity() > 0;
}

// List delegates have no object parent, so the visual tree is searched too.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}
}  // namespace

QmlHarness::QmlHarness()
{
    // Runs once per process, before the first engine exists, because the style has to be chosen
    // before any Controls are loaded. A style set in the environment wins.
    static const bool styled = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_app = std::make_unique<orvantamobile>(0);
}

QmlHarness::~QmlHarness()
{
    // The window goes before the controllers it shows.
    m_engine.reset();
    // Left to the members' own order, m_app would go first, being declared last.
    m_app.reset();
}

bool QmlHarness::start()
{
    if (!m_app->load(*m_engine))
        return false;
    m_app->orvantamobile_initializeHandler();
    if (!QTest::qWaitForWindowExposed(window()))
        return false;
    // An exposed window may still show the splash or have no page yet, so both are waited for.
    return QTest::qWaitFor([this] { return page() != nullptr && !m_app->splashVisible(); }, kStateMs);
}

QQuickItem* QmlHarness::page() const
{
    QObject* root = m_engine->rootObjects().value(0);
    return root ? qvariant_cast<QQuickItem*>(root->property("page")) : nullptr;
}

bool QmlHarness::shows(orvanta::Screen screen) const
{
    return showsScreen(page(), m_app->stack(), screen);
}

bool QmlHarness::waitShown(orvanta::Screen screen, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return shows(screen); }, timeoutMs);
}

QQuickItem* QmlHarness::item(const QString& objectName) const
{
    if (!window())
        return nullptr;
    QList<QQuickItem*> found;
    // The two searches may find the same item twice, which does no harm: the first one shown is
    // returned.
    collect(window()->contentItem(), objectName, found);
    // Popups' items hang under the overlay, beside the content item.
    found += window()->findChildren<QQuickItem*>(objectName);
    QQuickItem* fallback = nullptr;
    for (QQuickItem* i : std::as_const(found)) {
        if (isShown(i))
            return i;
        // Remembers the first hidden match, so a test can still look at an item that exists but is
        // not shown; clicks refuse it.
        fallback = fallback ? fallback : i;
    }
    return fallback;
}

QObject* QmlHarness::object(const QString& objectName) const
{
    return window() ? window()->findChild<QObject*>(objectName) : nullptr;
}

bool QmlHarness::waitOpened(const QString& popupName, int timeoutMs) const
{
    return QTest::qWaitFor(
        [this, popupName] {
            QObject* popup = object(popupName);
            return popup && popup->property("opened").toBool();
        },
        timeoutMs);
}

bool QmlHarness::waitClosed(const QString& popupName, int timeoutMs) const
{
    // The popup is looked up anew at each try. A missing one does not count as closed, so a
    // misspelt name times out instead of passing.
    return QTest::qWaitFor(
        [this, popupName] {
            QObject* popup = object(popupName);
            return popup && !popup->property("visible").toBool();
        },
        timeoutMs);
}

bool QmlHarness::clickAt(QQuickItem* i, QPointF local)
{
    if (!isShown(i) || !i->isEnabled())
        return false;
    // The finger aims at what is drawn: an item shown or resized a moment ago is only placed by
    // the window's next layout pass.
    QQuickTest::qWaitForPolish(window(), 1000);
    // Mapped only after the layout pass, since that may have moved the item.
    const QPoint p = i->mapToScene(local).toPoint();
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, p);
    return true;
}

bool QmlHarness::click(const QString& objectName)
{
    QQuickItem* i = item(objectName);
    return i && clickAt(i, QPointF(i->width() / 2, i->height() / 2));
}

bool QmlHarness::typeInto(const QString& objectName, const QString& text)
{
    QQuickItem* i = item(objectName);
    // The item may be null here; the point then falls back to 0,0 and clickAt() returns false.
    if (!clickAt(i, QPointF(i ? i->width() / 2 : 0, i ? i->height() / 2 : 0)))
        return false;
    // Keys go to whatever has the focus, so typing before the field has it would lose text or
    // change another item.
    if (!QTest::qWaitFor([i] { return i->hasActiveFocus(); }, kStateMs))
        return false;
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_Delete);
    // Key by key with its text, as a keyboard would send it (also letters outside Latin-1).
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters and digits equal their upper-case characters: 'a' is
        // sent as Key_A with the text "a". Others, such as 'Ж' or '@', go as Key_unknown, and the
        // text alone says what to insert.
        const Qt::Key k = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window(), k, QString(c), Qt::NoModifier);
    }
    return true;
}

void QmlHarness::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window(), k, modifiers);
}

namespace {
void dragBy(QQuickWindow* window, QPointF from, QPointF by)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // Moves in small steps, so that the window sees a drag and not one jump: 200 pixels become ten
    // moves of 20, 16 ms apart.
    const int steps = 10;
    for (int s = 1; s <= steps; ++s)
        QTest::mouseMove(window, (from + by * s / steps).toPoint(), 16);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (from + by).toPoint(), 16);
}
}  // namespace

bool QmlHarness::swipe(const QString& objectName, qreal dx)
{
    QQuickItem* i = item(objectName);
    if (!isShown(i))
        return false;
    // Starts half the distance before the middle, which centres the drag: in an item 400 wide, dx
    // 100 runs from 150 to 250. A negative dx starts right of the middle.
    dragBy(window(), i->mapToScene(QPointF(i->width() / 2 - dx / 2, i->height() / 2)), QPointF(dx, 0));
    return true;
}

bool QmlHarness::pull(const QString& objectName, qreal dy)
{
    QQuickItem* i = item(objectName);
    if (!isShown(i))
        return false;
    // Starts 24 pixels below the top edge, inside the item, leaving room for the drag downwards.
    dragBy(window(), i->mapToScene(QPointF(i->width() / 2, 24)), QPointF(0, dy));
    return true;
}

QString QmlHarness::screenshot(const QString& name)
{
    // Away from the buttons, so no tooltip stands in the picture.
    QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() - 2));
    QTest::qWait(50);  // animations of a state change settle, the frame is drawn
    const QString look = m_app->darkTheme() ? QStringLiteral("dark/") : QString();
    const QString file = QStringLiteral(ORVANTA_SCREENSHOT_DIR "/") + look + name + QStringLiteral(".png");
    // The name may contain folders, as in "main/schedule_en_US", and saving an image does not
    // create them.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QImage image = window()->grabWindow();
    return !image.isNull() && image.save(file) ? file : QString();
}

}  // namespace testsupport
