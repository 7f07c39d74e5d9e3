#pragma once
// The stack of screens. A move either pushes a fresh screen or returns to the first one. Only the
// top and the first screen are ever shown, so entries in between keep just their name: the stack
// grows with use while its cost stays that of two live screens.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvanta {

class ScreenController;

class ScreenStack : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(QString topName READ topName NOTIFY changed)
    Q_PROPERTY(QObject* top READ topObject NOTIFY changed)

public:
    using Factory = std::function<std::unique_ptr<ScreenController>(ScreenStack&)>;

    explicit ScreenStack(QObject* parent = nullptr);
    ~ScreenStack() override;

    // Screens are built by name; a name without a factory is still pushed, with no controller.
    void registerScreen(const QString& name, Factory factory);
    // A screen class whose constructor takes the stack.
    template <typename Screen>
    void registerScreen(const QString& name)
    {
        registerScreen(name, [](ScreenStack& s) -> std::unique_ptr<ScreenController> {
            return std::make_unique<Screen>(s);
        });
    }
    bool hasScreen(const QString& name) const { return m_factories.contains(name); }

    // Makes `name` the single, first entry (start-up).
    void start(const QString& name);
    void push(const QString& name);
    void returnToFirst();

    int depth() const { return static_cast<int>(m_names.size()); }
    QStringList names() const { return m_names; }
    QString topName() const { return m_names.isEmpty() ? QString() : m_names.last(); }
    ScreenController* top() const;
    QObject* topObject() const;
    ScreenController* first() const { return m_first.get(); }

    // The device's back key, handed to the top screen; false when it did nothing with it.
    Q_INVOKABLE bool backRequested();

signals:
    void changed();
    // After the new top's show handler ran.
    void shown(const QString& name);

private:
    void showTop();

    QHash<QString, Factory> m_factories;
    QStringList m_names;
    std::unique_ptr<ScreenController> m_first;
    std::unique_ptr<ScreenController> m_top;  // null while the first screen is the top
};

}  // namespace orvanta
