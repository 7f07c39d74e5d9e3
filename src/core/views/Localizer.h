#pragma once
// Localised texts by bundle and key, over a locale chain of exactly one locale that can be switched
// at run time. A bundle is a translation context and a key its source text; one translator is
// installed at a time.

#include <QObject>
#include <QString>
#include <memory>

class QTranslator;

namespace orvanta {

class Localizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)

public:
    static Localizer* instance();

    QString locale() const { return m_locale; }
    // Installs the translations of `locale` (":/i18n/orvanta_<locale>.qm") as the only ones.
    // An unknown locale leaves no translator installed, so keys show as they are.
    Q_INVOKABLE void setLocaleChain(const QString& locale);

    // The text of `key` in `bundle` for the current locale.
    Q_INVOKABLE static QString text(const char* bundle, const char* key);
    static QString text(const QString& bundle, const QString& key);
    // A text with a count: its plural form follows the language's rules, "%n" stands for n.
    static QString text(const char* bundle, const char* key, int n);

signals:
    // Every displayed text must be looked up again.
    void localeChanged();

private:
    Localizer();
    ~Localizer() override;
    QString m_locale;
    std::unique_ptr<QTranslator> m_translator;
};

}  // namespace orvanta
