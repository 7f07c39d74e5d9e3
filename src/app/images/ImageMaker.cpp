// Draws the app's pictures at @1x, @2x and @3x: orvanta-imagemaker OUTDIR NAME...
// or the app's icon at the icon theme's sizes:    orvanta-imagemaker --icon-sizes OUTDIR PIXELS...
// Sizes are in 160-dpi units; each picture is drawn in a 100 x 100 design box scaled to its size.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QColor primary(0x0E, 0x7C, 0x86);
const QColor primaryDark(0x08, 0x5A, 0x62);
const QColor mint(0xE0, 0xF2, 0xF1);
const QColor white(Qt::white);

// A tooth on a tile: the logo, also the icon of the app, drawn from the one scalable picture that
// the desktop's icon theme gets too.
void drawAppIcon(QPainter& p)
{
    // Static, so the SVG is parsed once, on first use, and reused for the other scales and sizes.
    static QSvgRenderer icon(QStringLiteral(ORVANTA_APP_ICON_SVG));
    if (!icon.isValid()) {
        std::fprintf(stderr, "orvanta-imagemaker: cannot read %s\n", ORVANTA_APP_ICON_SVG);
        std::exit(1);
    }
    icon.render(&p, QRectF(0, 0, 100, 100));
}

// The splash: the logo and the name under it, in a 100 x 125 box.
void drawSplash(QPainter& p)
{
    // The logo's 100-unit box shrinks to 70 units at (15, 5), covering x 15 to 85 and y 5 to 75,
    // which leaves the text from y 80 free. The restore() puts the text back in unscaled design
    // units.
    p.save();
    p.translate(15, 5);
    p.scale(0.7, 0.7);
    drawAppIcon(p);
    p.restore();
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixel sizes count in design units here and grow with the painter: at @1x the splash is
    // scaled by 240 / 100 = 2.4, so 15 becomes 36 image pixels.
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(primaryDark);
    p.drawText(QRectF(0, 80, 100, 22), Qt::AlignCenter, QStringLiteral("Orvanta"));
    f.setBold(false);
    f.setPixelSize(8);
    p.setFont(f);
    p.setPen(primary);
    p.drawText(QRectF(0, 101, 100, 14), Qt::AlignCenter, QStringLiteral("mobile"));
}

// The free-slot picture: a green disc with a plus.
void drawAddIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x38, 0x8E, 0x3C));
    p.drawEllipse(QRectF(6, 6, 88, 88));
    p.setBrush(white);
    // Both bars are centred on (50, 50), the middle of the disc: 44 + 12 / 2 and 24 + 52 / 2.
    p.drawRoundedRect(QRectF(44, 24, 12, 52), 4, 4);
    p.drawRoundedRect(QRectF(24, 44, 52, 12), 4, 4);
}

void drawDoctorIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(mint);
    p.drawEllipse(QRectF(2, 2, 96, 96));
    p.setBrush(primary);
    p.drawEllipse(QRectF(34, 16, 32, 34));
    QPainterPath body;
    body.moveTo(16, 90);
    body.cubicTo(18, 62, 34, 54, 50, 54);
    body.cubicTo(66, 54, 82, 62, 84, 90);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(white);
    // The two bars of a small cross, 14 long and 4 thick, both centred on (66, 66) on the body.
    p.drawRect(QRectF(59, 64, 14, 4));
    p.drawRect(QRectF(64, 59, 4, 14));
}

// The width is in design units and scales with the picture: 7 units in a 24-pixel icon make about
// 1.7 pixels.
QPen whitePen(double w)
{
    QPen pen(white, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Leaves the painter with no pen and a white brush. The calendar and today icons draw their marks
// straight after it and depend on that state.
void drawCalendarFrame(QPainter& p)
{
    p.setPen(whitePen(7));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(14, 20, 72, 66), 8, 8);
    p.setBrush(white);
    p.drawRect(QRectF(14, 20, 72, 16));
    p.drawLine(QPointF(32, 10), QPointF(32, 24));
    p.drawLine(QPointF(68, 10), QPointF(68, 24));
    p.setPen(Qt::NoPen);
}

void drawCalendarIcon(QPainter& p)
{
    drawCalendarFrame(p);
    // Columns start at x 26, 44 and 62 and rows at y 46 and 62, so the last cell ends at (72, 71),
    // inside the frame.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(26 + col * 18, 46 + row * 16, 10, 9));
}

// One day, marked: it must tell itself from the calendar even when tinted in one colour.
void drawTodayIcon(QPainter& p)
{
    drawCalendarFrame(p);
    p.drawEllipse(QRectF(38, 44, 24, 24));
}

void drawSettingsIcon(QPainter& p)
{
    QPainterPath gear;
    // With the odd-even rule the inner circle lies inside two outlines and stays empty, which
    // makes the hub a see-through hole.
    gear.setFillRule(Qt::OddEvenFill);
    gear.addEllipse(QPointF(50, 50), 28, 28);
    gear.addEllipse(QPointF(50, 50), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawPath(gear);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(50, 50);
        p.rotate(i * 45);
        // A tooth reaches from 42 down to 24 units from the centre, so it overlaps the disc of
        // radius 28 without touching the hole of radius 12. Saving and restoring around it keeps
        // the turns of 45 degrees from adding up.
        p.drawRoundedRect(QRectF(-8, -42, 16, 18), 3, 3);
        p.restore();
    }
}

void drawLogoutIcon(QPainter& p)
{
    p.setPen(whitePen(8));
    // The door is an open path; with a brush set, drawPath() would fill it as if it were closed.
    p.setBrush(Qt::NoBrush);
    QPainterPath door;
    door.moveTo(52, 16);
    door.lineTo(20, 16);
    door.lineTo(20, 84);
    door.lineTo(52, 84);
    p.drawPath(door);
    p.drawLine(QPointF(40, 50), QPointF(86, 50));
    p.drawLine(QPointF(70, 34), QPointF(86, 50));
    p.drawLine(QPointF(70, 66), QPointF(86, 50));
}

void drawMoreIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(50, 20 + i * 30), 9, 9);
}

void drawRefreshIcon(QPainter& p)
{
    p.setPen(whitePen(9));
    p.setBrush(Qt::NoBrush);
    // QPainter takes angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 60 to 340 degrees and leaves a gap of 80; the arrow head below sits over its
    // start, near (66, 22).
    p.drawArc(QRectF(18, 18, 64, 64), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    QPainterPath head;
    head.moveTo(60, 8);
    head.lineTo(82, 26);
    head.lineTo(56, 36);
    head.closeSubpath();
    p.drawPath(head);
}

// To keep shapes undistorted, size and design box need the same proportions: the splash has 240 /
// 100 = 300 / 125 = 2.4.
struct Picture {
    const char* name;
    QSizeF size;  // at 160 dpi
    std::function<void(QPainter&)> draw;
    double designHeight = 100;
};

// The name is both what the command line asks for and the base of the file name.
const Picture pictures[] = {
    {"splash", {240, 300}, drawSplash, 125},      {"appIcon", {96, 96}, drawAppIcon},
    {"addIcon", {50, 50}, drawAddIcon},           {"doctorIcon", {40, 40}, drawDoctorIcon},
    {"calendarIcon", {24, 24}, drawCalendarIcon}, {"todayIcon", {24, 24}, drawTodayIcon},
    {"settingsIcon", {24, 24}, drawSettingsIcon}, {"logoutIcon", {24, 24}, drawLogoutIcon},
    {"moreIcon", {24, 24}, drawMoreIcon},         {"refreshIcon", {24, 24}, drawRefreshIcon},
};

bool render(const Picture& pic, const QString& dir)
{
    for (int scale = 1; scale <= 3; ++scale) {
        QImage img((pic.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // From here on the draw function works in design units, whatever the scale.
        p.scale(img.width() / 100.0, img.height() / pic.designHeight);
        pic.draw(p);
        // Painting has to be finished before the image is saved.
        p.end();
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        const QString file = dir + u'/' + QLatin1String(pic.name) + suffix + QStringLiteral(".png");
        if (!img.save(file)) {
            std::fprintf(stderr, "orvanta-imagemaker: cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

}  // namespace

// OUTDIR/appIcon-PIXELS.png, square.
bool renderIconSizes(const QString& dir, const QStringList& sizes)
{
    for (const QString& size : sizes) {
        const int pixels = size.toInt();
        // toInt() gives 0 for text that is no number, so "abc" is refused here together with "0"
        // and "-4". Files for earlier sizes have been written by then.
        if (pixels <= 0) {
            std::fprintf(stderr, "orvanta-imagemaker: not a size: %s\n", qPrintable(size));
            return false;
        }
        QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixels / 100.0, pixels / 100.0);
        drawAppIcon(p);
        p.end();
        const QString file = dir + QStringLiteral("/appIcon-") + size + QStringLiteral(".png");
        if (!img.save(file)) {
            std::fprintf(stderr, "orvanta-imagemaker: cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);  // fonts for the splash's name
    const QStringList args = app.arguments();
    // Four arguments are the least that makes sense: the program, the switch, OUTDIR and one size.
    if (args.size() >= 4 && args.at(1) == u"--icon-sizes")
        return renderIconSizes(args.at(2), args.mid(3)) ? 0 : 1;
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: orvanta-imagemaker OUTDIR NAME...\n");
        return 2;
    }
    // Names are handled in order, so an unknown one ends the run after the pictures before it were
    // written. Exit code 2 means a wrong call, 1 a picture that could not be written.
    for (const QString& name : args.mid(2)) {
        const Picture* found = nullptr;
        for (const Picture& pic : pictures)
            if (name == QLatin1String(pic.name))
                found = &pic;
        if (!found) {
            std::fprintf(stderr, "orvanta-imagemaker: no picture named %s\n", qPrintable(name));
            return 2;
        }
        if (!render(*found, args.at(1)))
            return 1;
    }
    return 0;
}
