/*
 * Both outcomes go through show(), which stores the caller first, then text and colours, and emits
 * showStarted last, so a view that restarts its fade on it already reads the new state. The end
 * handler drops the caller, which hides the panel.
 */
#include "ServerMessanger.h"

namespace orvanta {

void ServerMessanger::showResultServer(QObject* caller)
{
    show(caller, QStringLiteral("OK"), OK_TEXT_COLOR, OK_BACKGROUND_COLOR);
}

void ServerMessanger::showFaultServer(QObject* caller)
{
    show(caller, QStringLiteral("ERROR"), ERROR_TEXT_COLOR, ERROR_BACKGROUND_COLOR);
}

void ServerMessanger::show(QObject* caller, const QString& text, int textColor, int backgroundColor)
{
    if (!caller)
        return;
    const bool callerChanges = m_caller != caller;
    m_caller = caller;
    if (callerChanges)
        emit shownChanged();
    if (m_messageText != text || m_textColor != textColor || m_backgroundColor != backgroundColor) {
        m_messageText = text;
        m_textColor = textColor;
        m_backgroundColor = backgroundColor;
        emit messageChanged();
    }
    ++m_showCount;
    emit showStarted();
}

void ServerMessanger::showFadeEffect_effectEndHandler()
{
    // A repeated end report finds no caller and emits nothing.
    if (m_caller.isNull())
        return;
    m_caller = nullptr;
    emit shownChanged();
}

QString ServerMessanger::colorName(int rgb)
{
    // The mask keeps 24 bits and the padding keeps leading zeros: 0x083F00 gives "#083f00".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace orvanta
