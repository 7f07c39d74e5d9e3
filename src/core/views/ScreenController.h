#pragma once
// Base of every screen's controller: the screen's behaviour and state live here, the QML page only
// draws the properties and forwards the user's events. The frame every screen shares lives here
// too: its texts, whether it is the top, the focus request its page carries out, the back key.

#include "valueObjects/Records.h"
#include "views/Screens.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration>
#include <type_traits>

// A screen's texts in one table, TABLE(P, K): P(property, key) is a text the page shows as the
// controller's property of that name, K(name, key) one the controller picks itself (by state, with
// a count or with values filled in), named `Texts::name`. Each key is written as
// QT_TRANSLATE_NOOP("<the screen's bundle>", "<key>"), QT_TRANSLATE_N_NOOP for a text with a count,
// so that lupdate finds every text where the table is. Inside the class, after Q_OBJECT:
// ORVANTA_TEXTS(<the base class>, TABLE). moc expands the macro, so the properties reach QML typed.
#define ORVANTA_TEXTS(Base, TABLE)                                                                     \
    TABLE(ORVANTA_TEXT_PROPERTY, ORVANTA_TEXT_UNSHOWN)                                                 \
public:                                                                                                \
    struct Texts {                                                                                     \
        TABLE(ORVANTA_TEXT_KEY, ORVANTA_TEXT_KEY)                                                      \
    };                                                                                                 \
    /* Every key the screen's texts come from, its base's with them. */                                \
    static QList<const char*> textKeys()                                                               \
    {                                                                                                  \
        return Base::textKeys() + QList<const char*>{TABLE(ORVANTA_TEXT_LISTED, ORVANTA_TEXT_LISTED)}; \
    }                                                                                                  \
                                                                                                       \
private:
#define ORVANTA_TEXT_PROPERTY(name, key)                  \
    Q_PROPERTY(QString name READ name NOTIFY textsChanged) \
public:                                                   \
    QString name() const { return text(key); }
#define ORVANTA_TEXT_UNSHOWN(name, key)
#define ORVANTA_TEXT_KEY(name, key) static constexpr const char* name = key;
#define ORVANTA_TEXT_LISTED(name, key) key,

namespace orvanta {

class ScreenStack;

class ScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are built by the screen stack")
    Q_PROPERTY(orvanta::Screen screen READ screen CONSTANT)

public:
    ScreenController(ScreenStack& stack, Screen screen);

    Screen screen() const { return m_screen; }
    // For tests and messages.
    QString screenName() const;
    ScreenStack& stack() const { return m_stack; }
    // Whether the stack still shows this screen: an answer that arrives after the doctor left
    // must not move him.
    bool isTop() const;

    // The screen's show event: the stack calls it each time the screen becomes the top.
    virtual void show() { }
    // The device's back key; returns true when the screen acted on it.
    Q_INVOKABLE virtual bool backRequested() { return false; }

    // What the schedule beside an opened screen asks before it closes that screen for a move:
    // a call that changes the clinic's data is out (the screen must wait for its answer), the
    // doctor has entered something that would be lost, and dropping that input when he agrees.
    virtual bool awaitingServer() const { return false; }
    virtual bool hasUnsavedInput() const { return false; }
    virtual void discardInput() { }

    // A text as the doctor typed it, for a record field or a call: empty stays an empty text,
    // never none.
    static QVariant typedText(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

    // The keys of the screen's own texts: none here, each table adds its own (ORVANTA_TEXTS).
    static QList<const char*> textKeys() { return {}; }

signals:
    // Every text of the screen must be read again (the language changed).
    void textsChanged();
    // The control that is to have the focus changed. A screen with focus requests names its
    // controls in its own enum Control (None: no control, the keyboard goes) and has the property
    // focusedControl of that type, which its page follows and writes when the doctor moves the
    // focus himself.
    void focusedControlChanged();

protected:
    // The screen's text of `key` (one of its table's), in the current language.
    QString text(const char* key) const;
    QString text(const char* key, int n) const;
    // Takes the focus from every control, then gives it to `control` (a Control of the screen;
    // its None leaves it nowhere). Always announced, so the page also takes the focus back from a
    // control the doctor's taps gave it to meanwhile.
    template <typename Control> void moveFocus(Control control)
    {
        static_assert(std::is_enum_v<Control>, "a focus request names a Control");
        moveFocusTo(static_cast<int>(control));
    }
    template <typename Control> Control focused() const { return static_cast<Control>(m_focusedControl); }
    // Where the doctor moved the focus himself; nothing is announced when it is already there.
    template <typename Control> void setFocused(Control control) { setFocusedTo(static_cast<int>(control)); }
    // Where the doctor's default room stands in `rooms`; -1 when none is set or it is not there.
    static int defaultRoomIndex(const QList<OrvantaMobileDoctorService_RoomPtr>& rooms);

private:
    void moveFocusTo(int control);
    void setFocusedTo(int control);

    ScreenStack& m_stack;
    Screen m_screen;
    int m_focusedControl = 0;  // the screen's Control::None
};

}  // namespace orvanta
