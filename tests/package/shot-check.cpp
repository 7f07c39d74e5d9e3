// shot-check: says whether a picture of the day schedule shows what a doctor sees: the tool bar
// across the top in the theme's bar colour, and below it list rows in its row colours. The
// colours are the light look's, read from the app's Theme.qml.
//   shot-check FILE THEME_QML
// Exit status 0 when it does; 1, with what is missing, when not; 64 for a wrong call.

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

// A scan line "is" a colour when most of it is that colour: titles and icons take the rest.
constexpr double kMost = 0.6;
// Under this the header is a line, not a bar one can tap.
constexpr int kMinBarHeight = 32;

double share(const QImage& image, int y, QRgb colour)
{
    int same = 0;
    for (int x = 0; x < image.width(); ++x)
        same += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return double(same) / image.width();
}

// The light look's colours by name, and as rowColours the normal rows' and the marked ones'.
struct ThemeColours {
    QMap<QString, QColor> byName;
    QList<QColor> rowColours;
};

ThemeColours readTheme(const QString& file)
{
    ThemeColours theme;
    QFile qml(file);
    if (!qml.open(QIODevice::ReadOnly | QIODevice::Text))
        return theme;
    const QString text = QString::fromUtf8(qml.readAll());
    static const QRegularExpression property(
        QStringLiteral(R"re(readonly property color (\w+): (?:dark \? "#[0-9A-Fa-f]{6}" : )?"(#[0-9A-Fa-f]{6})")re"));
    for (auto it = property.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        theme.byName.insert(match.captured(1), QColor::fromString(match.captured(2)));
    }
    for (const char* name : {"rowEven", "rowOdd"})
        if (theme.byName.contains(QLatin1String(name)))
            theme.rowColours << theme.byName.value(QLatin1String(name));
    // A first visit and a free slot: the colours the theme knows as marked.
    const qsizetype marked = text.indexOf(QStringLiteral("function isMarked"));
    if (marked >= 0) {
        static const QRegularExpression colour(QStringLiteral(R"re("(#[0-9A-Fa-f]{6})")re"));
        const QString body = text.mid(marked, text.indexOf(QLatin1Char('}'), marked) - marked);
        for (auto it = colour.globalMatch(body); it.hasNext();)
            theme.rowColours << QColor::fromString(it.next().captured(1));
    }
    return theme;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: shot-check FILE THEME_QML\n");
        return 64;
    }
    const ThemeColours theme = readTheme(args[2]);
    if (!theme.byName.contains(QStringLiteral("primary")) || !theme.byName.contains(QStringLiteral("background")) ||
        theme.rowColours.size() < 4) {
        std::fprintf(stderr, "shot-check: %s names not the bar, background and row colours\n", qPrintable(args[2]));
        return 64;
    }
    const QRgb bar = theme.byName.value(QStringLiteral("primary")).rgb();
    const QRgb background = theme.byName.value(QStringLiteral("background")).rgb();
    const QList<QColor>& rowColours = theme.rowColours;

    const QImage image = QImage(args[1]).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "shot-check: %s is no picture\n", qPrintable(args[1]));
        return 1;
    }
    const auto name = [](QRgb c) { return QColor(c).name(QColor::HexRgb).toUpper().toStdString(); };
    const QRgb top = image.pixel(image.width() / 2, 0) & 0xFFFFFF;

    int barHeight = 0;
    while (barHeight < image.height() && share(image, barHeight, bar) >= kMost)
        ++barHeight;
    if (barHeight < kMinBarHeight) {
        std::fprintf(stderr, "shot-check: the tool bar is not drawn: %d lines at the top are %s, the top line's middle is %s%s\n",
                     barHeight, name(bar).c_str(), name(top).c_str(),
                     top == (background & 0xFFFFFF) ? " (the page background)" : "");
        return 1;
    }

    // Below the bar (the date line and the list): the rows, each scan line given to the row
    // colour it mostly is; a list draws at least two kinds (alternating, or marked slots).
    QSet<QRgb> seen;
    int rowLines = 0;
    for (int y = barHeight; y < image.height(); ++y) {
        for (const QColor& row : rowColours) {
            if (share(image, y, row.rgb()) >= kMost) {
                seen.insert(row.rgb());
                ++rowLines;
                break;
            }
        }
    }
    const int below = image.height() - barHeight;
    if (seen.size() < 2 || rowLines < below / 4) {
        std::fprintf(stderr, "shot-check: no list rows below the tool bar: %d of %d lines in row colours, %lld kinds\n",
                     rowLines, below, static_cast<long long>(seen.size()));
        return 1;
    }
    std::printf("shot-check: %dx%d, tool bar %d lines of %s, then %d of %d lines in %lld row colours\n", image.width(),
                image.height(), barHeight, name(bar).c_str(), rowLines, below, static_cast<long long>(seen.size()));
    return 0;
}
