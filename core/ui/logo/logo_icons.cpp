// Writes the program's icon for the desktop from the drawn logo: PNGs of the sizes given, and an
// SVG of the same geometry, in the freedesktop icon theme layout under the given folder:
//   bervasto_logo_icons FOLDER SIZE...
//   -> FOLDER/hicolor/NxN/apps/bervasto.png, FOLDER/hicolor/scalable/apps/bervasto.svg
#include "core/ui/logo/logo_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

using bervasto::logoGeometry;

QString number(qreal v)
{
    // Three decimals for every coordinate, so 47.10432 becomes "47.104"; QString::number uses the
    // C locale, so the decimal point is always a dot, as SVG requires.
    return QString::number(v, 'f', 3);
}

QString line(const QLineF& l)
{
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>")
        .arg(number(l.x1()), number(l.y1()), number(l.x2()), number(l.y2()));
}

// The path's outline in SVG path data: Qt keeps arcs as cubic curves.
QString pathData(const QPainterPath& path)
{
    QString d;
    // A cubic in a QPainterPath takes three elements: a CurveToElement with the first control
    // point, then two data elements with the second control point and the end point. That is why
    // the loop reads ahead twice and skips by two. A curve whose data elements are cut off is left
    // out.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2 ").arg(number(e.x), number(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2 ").arg(number(e.x), number(e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6 ")
                     .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x), number(end.y));
            i += 2;
        }
    }
    // A single closing Z for the whole string, which fits the one subpath of a pan's bowl.
    return d + QStringLiteral("Z");
}

QString svg()
{
    constexpr qreal size = 256;
    // The geometry is computed at 256, the SVG's own viewBox, so no coordinate needs scaling; for
    // example, the corner radius is 0.22 × 256 = 56.32.
    const bervasto::LogoGeometry g = logoGeometry(QSizeF(size, size));
    // Drops the alpha byte and pads to six hex digits: 0x80123456 gives "#123456".
    const auto colour
        = [](unsigned argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')); };
    QString out;
    QTextStream s(&out);
    // In bounding-box units the gradient runs from (0,0) to (1,1), the same top-left to
    // bottom-right diagonal with the same three stops that paintLogo uses. The lines are stroked
    // white with round caps and the knob and bowls are filled white, as in the painted logo.
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
      << "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
      << "<stop offset=\"0\" stop-color=\"" << colour(bervasto::kLogoGradient[0]) << "\"/>"
      << "<stop offset=\"0.5\" stop-color=\"" << colour(bervasto::kLogoGradient[1]) << "\"/>"
      << "<stop offset=\"1\" stop-color=\"" << colour(bervasto::kLogoGradient[2]) << "\"/>"
      << "</linearGradient></defs>\n"
      << "<rect width=\"256\" height=\"256\" rx=\"" << number(g.cornerRadius) << "\" fill=\"url(#g)\"/>\n"
      << "<g stroke=\"#ffffff\" stroke-width=\"" << number(g.strokeWidth)
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\">" << line(g.pillar) << line(g.beam)
      << line(g.base) << line(g.pans[0].cord) << line(g.pans[1].cord) << "</g>\n"
      << "<g fill=\"#ffffff\"><circle cx=\"" << number(g.knobCentre.x()) << "\" cy=\"" << number(g.knobCentre.y())
      << "\" r=\"" << number(g.knobRadius) << "\"/>"
      << "<path d=\"" << pathData(g.pans[0].bowl) << "\"/><path d=\"" << pathData(g.pans[1].bowl) << "\"/></g>\n"
      << "</svg>\n";
    return out;
}

bool write(const QString& path, const QByteArray& bytes)
{
    // QFile creates no folders; if mkpath fails, the failure shows up as a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // False when the file cannot be opened or when fewer bytes are written than were given.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // At least one size must follow the folder. Exit code 2 marks a bad argument and 1 a file that
    // could not be written.
    if (argc < 3) {
        std::fputs("usage: bervasto_logo_icons FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");
    for (int i = 2; i < argc; ++i) {
        // toInt yields 0 for anything that is not a whole number, such as "64px", so the range
        // check rejects such an argument and stops the run.
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        const QImage image = bervasto::logoImage(size);
        // %1 is filled twice, so size 48 gives hicolor/48x48/apps/bervasto.png; QImage::save
        // creates no folders, hence the mkpath.
        const QString path = root + QStringLiteral("%1x%1/apps/bervasto.png").arg(size);
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // The SVG is written only after every PNG has been saved. A failure stops the run but leaves
    // the files already written.
    if (!write(root + QStringLiteral("scalable/apps/bervasto.svg"), svg().toUtf8())) {
        std::fputs("cannot write the SVG icon\n", stderr);
        return 1;
    }
    return 0;
}
