#include "ScreenStack.h"

#include "ScreenController.h"

namespace orvanta {

namespace {
// Deletes a controller once control is back in the event loop: a handler that pushed a screen is
// still running on the controller it leaves. Called after the move was announced, so the page that
// showed the controller is queued for deletion first and never sees it vanish.
void retire(std::unique_ptr<ScreenController> c)
{
    if (c)
        c.release()->deleteLater();
}
}  // namespace

ScreenStack::ScreenStack(QObject* parent) : QObject(parent) { }

ScreenStack::~ScreenStack() = default;

void ScreenStack::registerScreen(Screen screen, Factory factory)
{
    m_factories.emplace(screen, std::move(factory));
}

std::unique_ptr<ScreenController> ScreenStack::build(Screen screen)
{
    auto f = m_factories.value(screen);
    return f ? f(*this) : nullptr;
}

QStringList ScreenStack::names() const
{
    QStringList out;
    for (Screen s : m_screens)
        out.append(screenName(s));
    return out;
}

void ScreenStack::start(Screen screen)
{
    auto oldTop = std::move(m_top);
    auto oldFirst = std::move(m_first);
    m_screens = {screen};
    if (auto f = m_factories.value(screen))
        m_first = f(*this);
    showTop();
    retire(std::move(oldTop));
    retire(std::move(oldFirst));
}

void ScreenStack::push(Screen screen)
{
    if (m_screens.isEmpty()) {
        start(screen);
        return;
    }
    auto old = std::move(m_top);
    m_screens.append(screen);
    if (auto f = m_factories.value(screen))
        m_top = f(*this);
    showTop();
    retire(std::move(old));
}

void ScreenStack::returnToFirst()
{
    if (m_screens.size() <= 1 && !m_top) {
        showTop();
        return;
    }
    auto old = std::move(m_top);
    m_screens = m_screens.mid(0, 1);
    showTop();
    retire(std::move(old));
}

ScreenController* ScreenStack::top() const
{
    if (m_screens.size() > 1)
        return m_top.get();
    return m_first.get();
}

std::optional<Screen> ScreenStack::topScreen() const
{
    if (m_screens.isEmpty())
        return std::nullopt;
    return m_screens.last();
}

QUrl ScreenStack::topPage() const
{
    return m_screens.isEmpty() ? QUrl() : screenPage(m_screens.last());
}

bool ScreenStack::backRequested()
{
    ScreenController* t = top();
    return t && t->backRequested();
}

void ScreenStack::showTop()
{
    emit changed();
    if (ScreenController* t = top())
        t->show();
    if (!m_screens.isEmpty())
        emit shown(m_screens.last());
}

}  // namespace orvanta
