#pragma once
// Base of every screen's controller: the screen's behaviour and state live here, the QML page only
// draws the properties and forwards the user's events.

#include <QObject>
#include <QString>
#include <QVariant>

namespace orvanta {

class ScreenStack;

class ScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenName READ screenName CONSTANT)

public:
    ScreenController(ScreenStack& stack, QString screenName);

    QString screenName() const { return m_screenName; }
    ScreenStack& stack() const { return m_stack; }

    // The screen's show event: the stack calls it each time the screen becomes the top.
    virtual void show() {}
    // The device's back key; returns true when the screen acted on it.
    Q_INVOKABLE virtual bool backRequested() { return false; }

    // A text as the doctor typed it, for a record field or a call: empty stays an empty text,
    // never none.
    static QVariant typedText(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

private:
    ScreenStack& m_stack;
    QString m_screenName;
};

}  // namespace orvanta
