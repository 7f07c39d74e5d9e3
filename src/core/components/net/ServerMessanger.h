#pragma once
// The small "OK" / "ERROR" panel a booking form puts into its bottom-right corner for a while after
// a server request. The panel's view plays the fade and reports its end; this object holds what the
// panel shows and on which screen it is.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

namespace orvanta {

class ServerMessanger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each booking form owns its messenger")
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageChanged)
    // 24-bit RGB values, and the same as "#rrggbb" for the view.
    Q_PROPERTY(int messageTextColor READ messageTextColor NOTIFY messageChanged)
    Q_PROPERTY(int messageBackgroundColor READ messageBackgroundColor NOTIFY messageChanged)
    Q_PROPERTY(QString messageTextColorName READ messageTextColorName NOTIFY messageChanged)
    Q_PROPERTY(QString messageBackgroundColorName READ messageBackgroundColorName NOTIFY messageChanged)
    Q_PROPERTY(QObject* caller READ caller NOTIFY shownChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // Grows with every show, also one onto a panel already shown: the view restarts its fade on it.
    Q_PROPERTY(int showCount READ showCount NOTIFY showStarted)
    Q_PROPERTY(int panelWidth READ panelWidth CONSTANT)
    Q_PROPERTY(int panelHeight READ panelHeight CONSTANT)

public:
    static constexpr int OK_TEXT_COLOR = 0x083F00;
    static constexpr int OK_BACKGROUND_COLOR = 0x53B745;
    static constexpr int ERROR_TEXT_COLOR = 0x7B0707;
    static constexpr int ERROR_BACKGROUND_COLOR = 0xD56134;

    using QObject::QObject;

    QString messageText() const { return m_messageText; }
    int messageTextColor() const { return m_textColor; }
    int messageBackgroundColor() const { return m_backgroundColor; }
    QString messageTextColorName() const { return colorName(m_textColor); }
    QString messageBackgroundColorName() const { return colorName(m_backgroundColor); }
    QObject* caller() const { return m_caller.data(); }
    bool isShown() const { return !m_caller.isNull(); }
    int showCount() const { return m_showCount; }
    int panelWidth() const { return 70; }
    int panelHeight() const { return 35; }

    // Shows "OK" / "ERROR" on the given screen. Shown again while still up (a second failure
    // before the first notice faded), the panel stays where it is and its fade starts over, so
    // the doctor gets a full look at the newest outcome.
    Q_INVOKABLE void showResultServer(QObject* caller);
    Q_INVOKABLE void showFaultServer(QObject* caller);
    // The show fade ended: the panel leaves its caller (the view plays the removal fade).
    Q_INVOKABLE void showFadeEffect_effectEndHandler();

    static QString colorName(int rgb);

signals:
    void messageChanged();
    void shownChanged();
    void showStarted();

private:
    void show(QObject* caller, const QString& text, int textColor, int backgroundColor);

    QString m_messageText;
    int m_textColor = 0;
    int m_backgroundColor = 0xFFFFFF;
    QPointer<QObject> m_caller;
    int m_showCount = 0;
};

}  // namespace orvanta

using orvanta::ServerMessanger;
