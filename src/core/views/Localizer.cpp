/*
 * Looks up texts through Qt's translation system and swaps the one installed translator when the
 * language changes. A switch removes the old translator, tries to load the new one, and only then
 * announces the change, so listeners that read their texts again get the new language. Lookups are
 * static and go through QCoreApplication, not through the instance.
 */
#include "Localizer.h"

#include <QCoreApplication>
#include <QTranslator>

namespace orvanta {

Localizer* Localizer::instance()
{
    static Localizer* l = new Localizer;  // lives as long as the process, like the translators
    return l;
}

Localizer::Localizer() = default;
Localizer::~Localizer() = default;

void Localizer::setLocaleChain(const QString& locale)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto t = std::make_unique<QTranslator>();
    if (t->load(QStringLiteral(":/i18n/orvanta_") + locale + QStringLiteral(".qm"))) {
        QCoreApplication::installTranslator(t.get());
        m_translator = std::move(t);
    }
    m_locale = locale;
    // Sent even when loading failed: the old translator is gone, so displayed texts are out of
    // date either way.
    emit localeChanged();
}

QString Localizer::text(const char* bundle, const char* key)
{
    return QCoreApplication::translate(bundle, key);
}

QString Localizer::text(const char* bundle, const char* key, int n)
{
    return QCoreApplication::translate(bundle, key, nullptr, n);
}

QString Localizer::text(const QString& bundle, const QString& key)
{
    return QCoreApplication::translate(bundle.toUtf8().constData(), key.toUtf8().constData());
}

}  // namespace orvanta
