#pragma once
// Common frame of the booking screens: texts from the "addtaskView" bundle that follow a language
// switch, and the focus request the page carries out.

#include "views/ScreenController.h"

#include <QString>
#include <QVariant>

namespace orvanta {

class BookingScreen : public ScreenController {
    Q_OBJECT
    // objectName of the control that is to have the focus; "" for none.
    Q_PROPERTY(QString focusedControl READ focusedControl NOTIFY focusedControlChanged)

public:
    BookingScreen(ScreenStack& stack, const QString& screenName);

    QString focusedControl() const { return m_focusedControl; }

    static QString text(const char* key);

    // Every booking screen has a home button; the device's back key does what it does.
    Q_INVOKABLE virtual void homeButton_clickHandler() = 0;
    bool backRequested() override
    {
        homeButton_clickHandler();
        return true;
    }

signals:
    // Every text property; emitted on a language switch.
    void textsChanged();
    void focusedControlChanged();

protected:
    // Takes the focus from every control, then gives it to `control`. Passing through "" also
    // lets the page refocus a control that the doctor's taps took the focus from meanwhile.
    void moveFocus(const QString& control);
    // A result that arrives after the doctor moved on must not move him again.
    bool isTop() const;

private:
    QString m_focusedControl;
};

}  // namespace orvanta
