// Text against its background by the WCAG 2.x contrast ratio: every pair of colours the app draws
// text in reaches 4.5:1, the level for normal text. The text colours are the theme's as the pages
// load it; the backgrounds with a meaning come from the schedule's rows and the booking forms.
#include "views/addtask/regular/createRegularTaskView.h"
#include "views/doctorssheduleview/taskslist/TasksListModel.h"
#include "views/doctorssheduleview/taskslist/renderers/addtask/addtask_itemrenderer.h"
#include "views/doctorssheduleview/taskslist/renderers/task/taskpatient_itemrenderer.h"

#include <QColor>
#include <QPointer>
#include <QScopeGuard>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <memory>

// The QML module is linked in statically. Without this reference the linker may drop its plugin,
// and the import of Orvanta in initTestCase would fail.
Q_IMPORT_QML_PLUGIN(OrvantaPlugin)

using namespace orvanta;
using namespace Qt::StringLiterals;

namespace {

// Undoes the sRGB curve for one channel in the range 0 to 1. Dark values lie on a straight piece:
// 0x05 is 5/255 = 0.0196, which gives 0.0015. Brighter ones follow the power curve.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored: both colours of a pair
// are taken as opaque.
double luminance(const QColor& c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter and the ratio is
// never below 1. The 0.05 keeps black from dividing by zero and sets the upper end: 1.05 / 0.05 =
// 21 for white and black.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void ratio_data();
    void ratio();
    void textIsReadable_data();
    void textIsReadable();
    void patientBoxFollowsTheLook_data();
    void patientBoxFollowsTheLook();

private:
    QColor theme(const char* name) const;
    // One of the theme's row functions applied to a renderer's colour.
    QColor rowCall(const char* function, const QColor& colour) const;
    QColor patientBox(const QColor& colour) const { return rowCall("patientBox", colour); }

    QQmlEngine m_engine;
    // Not owned here. The pointer becomes null by itself when the engine deletes the theme.
    QPointer<QObject> m_theme;
};

// Runs before the other slots, the _data ones included, which matters because textIsReadable_data
// reads m_theme. If a check fails here, Qt Test skips the rest.
void ContrastTest::initTestCase()
{
    m_engine.addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(&m_engine);
    // The theme is a QML singleton, so a small object is created whose only property leads to it.
    component.setData("import QtQuick\nimport Orvanta\nQtObject { readonly property var theme: Theme }", QUrl());
    // The caller owns what create() returns. It is null if the import fails, and the errors of the
    // component then say why.
    std::unique_ptr<QObject> holder(component.create());
    QVERIFY2(holder, qPrintable(component.errorString()));
    // The singleton belongs to the engine, and outlives the object that reached it.
    m_theme = holder->property("theme").value<QObject*>();
    QVERIFY(m_theme);
}

QColor ContrastTest::theme(const char* name) const
{
    const QVariant value = m_theme ? m_theme->property(name) : QVariant();
    return value.isValid() ? value.value<QColor>() : QColor();
}

QColor ContrastTest::rowCall(const char* function, const QColor& colour) const
{
    QVariant out;
    // A function written in QML takes and returns QVariant when called from C++, so both arguments
    // must be declared that way. The colour is passed as text such as "#74C9FF". If the call
    // fails, out stays empty and the result is an invalid colour.
    QMetaObject::invokeMethod(m_theme, function, Q_RETURN_ARG(QVariant, out),
                              Q_ARG(QVariant, QVariant(colour.name().toUpper())));
    return out.value<QColor>();
}

// The formula against the values every contrast checker gives.
void ContrastTest::ratio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black, the same") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // This row and the next lie on either side of 4.5, the limit textIsReadable uses: one step of
    // grey takes the ratio from 4.54 to 4.48.
    QTest::newRow("lightest grey that passes") << QColor(0x767676) << QColor(Qt::white) << 4.54;
    QTest::newRow("one step lighter fails") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    // Both colours lie on the straight piece of linear(): (0.0015 + 0.05) / 0.05 = 1.03.
    QTest::newRow("the dark half of the curve") << QColor(0x050505) << QColor(Qt::black) << 1.03;
    QTest::newRow("equal colours") << QColor(0x74C9FF) << QColor(0x74C9FF) << 1.0;
}

void ContrastTest::ratio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    // The expected values have two decimals, so half of the last one is allowed as rounding.
    QVERIFY2(std::abs(contrast(a, b) - expected) < 0.005, qPrintable(QString::number(contrast(a, b), 'f', 3)));
}

void ContrastTest::textIsReadable_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QColor firstVisit(taskpatient_itemrenderer::FIRST_VISIT_COLOR);
    const QColor freeSlot(addtask_itemrenderer::BACKGROUND_COLOR);
    const QColor evenRow(TasksListModel::EVEN_ROW_COLOR);
    const QColor oddRow(TasksListModel::ODD_ROW_COLOR);

    for (const bool dark : {false, true}) {
        m_theme->setProperty("dark", dark);
        const char* look = dark ? "dark" : "light";
        const auto row = [look](const char* tag, const QColor& text, const QColor& background) {
            QTest::addRow("%s: %s", look, tag) << text << background;
        };
        row("text on the page", theme("textPrimary"), theme("background"));
        row("caption on the page", theme("textSecondary"), theme("background"));
        row("caption on a card", theme("textSecondary"), theme("surface"));
        row("caption on a wheel's band", theme("textSecondary"), theme("hintSurface"));
        row("heading on a hint", theme("primaryDark"), theme("hintSurface"));
        row("heading on a card", theme("primaryDark"), theme("surface"));
        row("flat button on the page", theme("primaryText"), theme("background"));
        row("flat button on a card", theme("primaryText"), theme("surface"));
        row("error on the page", theme("error"), theme("background"));
        row("error on the error surface", theme("error"), theme("errorSurface"));
        row("title on the tool bar", theme("textOnPrimary"), theme("primary"));
        row("label of a highlighted button", theme("textOnPrimary"), theme("accent"));
        row("a number to call", theme("link"), theme("surface"));

        // Each row kind as the row draws it: the renderer's colour through the look.
        const std::pair<const char*, QColor> kinds[] = {
            {"even row", evenRow}, {"odd row", oddRow}, {"first visit", firstVisit}, {"free slot", freeSlot}};
        for (const auto& [kind, colour] : kinds) {
            const QColor background = rowCall("rowBackground", colour);
            row(qPrintable(QStringLiteral("%1, first line").arg(QLatin1String(kind))), rowCall("rowText", colour),
                background);
            row(qPrintable(QStringLiteral("%1, second line").arg(QLatin1String(kind))),
                rowCall("rowSecondaryText", colour), background);
        }
        // The patient box as the look draws the form's colours, with its text and its hint.
        for (const auto& [state, colour] : {std::pair{"as it opens", createRegularTaskView::COLOR_OPEN},
                                            std::pair{"none chosen", createRegularTaskView::COLOR_NOT_CHOSEN},
                                            std::pair{"chosen", createRegularTaskView::COLOR_CHOSEN}}) {
            const QColor box = patientBox(QColor(QRgb(colour)));
            row(qPrintable(QStringLiteral("patient box, %1").arg(QLatin1String(state))), theme("textOnPatientBox"), box);
            row(qPrintable(QStringLiteral("patient box, %1, hint").arg(QLatin1String(state))), theme("hintOnPatientBox"),
                box);
        }
        row("free slot box, caption", theme("textSecondaryOnMarked"), freeSlot);
    }
    m_theme->setProperty("dark", false);
}

void ContrastTest::textIsReadable()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // Must come before the ratio: an invalid colour has channels of zero and counts as black, so a
    // missing text colour would pass on a light background.
    QVERIFY2(text.isValid() && background.isValid(), "a colour the theme does not have");
    const double ratio = contrast(text, background);
    // The limit itself passes. The message rounds to two decimals, so a ratio of 4.496 fails
    // although it is shown as 4.50.
    QVERIFY2(ratio >= 4.5, qPrintable(u"%1 on %2: %3:1"_s.arg(text.name(), background.name()).arg(ratio, 0, 'f', 2)));
}

void ContrastTest::patientBoxFollowsTheLook_data()
{
    QTest::addColumn<int>("colour");
    QTest::newRow("as it opens") << createRegularTaskView::COLOR_OPEN;
    QTest::newRow("none chosen") << createRegularTaskView::COLOR_NOT_CHOSEN;
    QTest::newRow("chosen") << createRegularTaskView::COLOR_CHOSEN;
}

// In the dark look the box is one of the page's fields, not a light patch that outshines the
// page: it stands off the page's background by less than the page's own text does.
void ContrastTest::patientBoxFollowsTheLook()
{
    QFETCH(int, colour);
    const auto light = qScopeGuard([this] { m_theme->setProperty("dark", false); });
    m_theme->setProperty("dark", true);
    const QColor box = patientBox(QColor(QRgb(colour)));
    QVERIFY(box.isValid());
    QVERIFY2(contrast(box, theme("background")) < 2.0,
             qPrintable(u"%1 on %2: %3:1"_s.arg(box.name(), theme("background").name())
                            .arg(contrast(box, theme("background")), 0, 'f', 2)));
    // The light look draws the form's colours as they are.
    m_theme->setProperty("dark", false);
    QCOMPARE(patientBox(QColor(QRgb(colour))), QColor(QRgb(colour)));
}

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
