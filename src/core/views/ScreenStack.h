#pragma once
// The stack of screens. A move either pushes a fresh screen or returns to the first one. Only the
// top and the first screen are ever shown, so entries in between keep just their screen: the stack
// grows with use while its cost stays that of two live screens.

#include "views/Screens.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class ScreenController;

class ScreenStack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app object owns the stack")
    Q_MOC_INCLUDE("views/ScreenController.h")
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    // The top screen (the start screen until the stack has one), its controller (null for a
    // screen registered without one) and its page (empty when the build has none).
    Q_PROPERTY(orvanta::Screen topScreen READ topScreenOrStart NOTIFY changed)
    Q_PROPERTY(orvanta::ScreenController* top READ top NOTIFY changed)
    Q_PROPERTY(QUrl topPage READ topPage NOTIFY changed)

public:
    using Factory = std::function<std::unique_ptr<ScreenController>(ScreenStack&)>;

    explicit ScreenStack(QObject* parent = nullptr);
    ~ScreenStack() override;

    // A screen without a factory is still pushed, with no controller.
    void registerScreen(Screen screen, Factory factory);
    bool hasScreen(Screen screen) const { return m_factories.contains(screen); }
    // A controller of `screen` that is not on the stack (null without a factory), e.g. a screen
    // drawn beside the top one.
    std::unique_ptr<ScreenController> build(Screen screen);

    // Makes `screen` the single, first entry (start-up).
    void start(Screen screen);
    void push(Screen screen);
    void returnToFirst();

    int depth() const { return static_cast<int>(m_screens.size()); }
    const QList<Screen>& screens() const { return m_screens; }
    std::optional<Screen> topScreen() const;
    Screen topScreenOrStart() const { return topScreen().value_or(Screen::loginView); }
    QUrl topPage() const;
    // The screens' names, for tests and messages.
    QStringList names() const;
    QString topName() const { return m_screens.isEmpty() ? QString() : screenName(m_screens.last()); }
    ScreenController* top() const;
    ScreenController* first() const { return m_first.get(); }

    // The device's back key, handed to the top screen; false when it did nothing with it.
    Q_INVOKABLE bool backRequested();

signals:
    void changed();
    // After the new top's show handler ran.
    void shown(orvanta::Screen screen);

private:
    void showTop();

    QHash<Screen, Factory> m_factories;
    QList<Screen> m_screens;
    std::unique_ptr<ScreenController> m_first;
    std::unique_ptr<ScreenController> m_top;  // null while the first screen is the top
};

}  // namespace orvanta
