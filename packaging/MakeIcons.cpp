// Writes the creature as PNG icons for the desktop's icon theme, one per size given, with the
// same drawing as the program's own pictures.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "assets/generator/PictureMaker.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv-make-icons OUTDIR SIZE...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;
    for (int a = 2; a < argc; ++a) {
        const int size = QString::fromLatin1(argv[a]).toInt();
        if (size < 16 || size > 1024) return 2;
        const QImage icon = qv::PictureMaker::creatureCutout(size, size / 16);
        if (!icon.save(out.filePath(QStringLiteral("quorvalinth-%1.png").arg(size)), "PNG")) {
            return 1;
        }
    }
    return 0;
}
