#pragma once
// On a wide window (a tablet, a phone held sideways) the day schedule stays in view beside the
// appointment or booking screen opened from it. The stack keeps only its top screen live, so the
// schedule beside it is a controller of its own, made when it is wanted and dropped when not.

#include "views/Screens.h"

#include <QObject>
#include <QUrl>
#include <QtQmlIntegration>
#include <memory>

namespace orvanta {

class ScreenController;
class ScreenStack;

class WideLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app object owns the layout")
    Q_MOC_INCLUDE("views/ScreenController.h")
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    // The schedule drawn beside the top screen and its page; null and empty when the top screen
    // stands alone.
    Q_PROPERTY(orvanta::ScreenController* beside READ beside NOTIFY besideChanged)
    Q_PROPERTY(QUrl besidePage READ besidePage NOTIFY besideChanged)
    Q_PROPERTY(int wideFrom READ wideFrom CONSTANT)

public:
    // Width from which two screens stand side by side (in 160-dpi units).
    static constexpr int WIDE_FROM = 840;

    explicit WideLayout(ScreenStack& stack, QObject* parent = nullptr);
    ~WideLayout() override;

    int wideFrom() const { return WIDE_FROM; }
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    ScreenController* beside() const { return m_beside.get(); }
    QUrl besidePage() const;

    // Screens opened from the schedule, next to which it stays.
    static bool opensFromSchedule(Screen screen);

signals:
    void wideChanged();
    void besideChanged();

private:
    void update();

    ScreenStack& m_stack;
    bool m_wide = false;
    std::unique_ptr<ScreenController> m_beside;
};

}  // namespace orvanta
