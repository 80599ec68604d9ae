// Saves the whole X screen to a PNG file:  screen_grab FILE
// Or tells how many pixels of two images of one size differ by more than a little (rendering noise),
// and exits 0 when none does:              screen_grab --compare A B
// Or exits 0 when an image is one colour throughout (nothing drawn yet): screen_grab --blank A
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--compare") {
        const QImage a = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(QString::fromLocal8Bit(argv[3])).convertToFormat(QImage::Format_RGB32);
        if (a.isNull() || a.size() != b.size())
            return 1;
        long differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
                    ++differing;
            }
        }
        std::printf("%ld\n", differing);
        return differing == 0 ? 0 : 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--blank") {
        const QImage a = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        if (a.isNull())
            return 2;
        const QRgb first = a.pixel(0, 0);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != first)
                    return 1;
        return 0;
    }
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
