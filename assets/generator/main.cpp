// qv-assetgen: draws the program's pictures and writes them into the folder given as the only
// argument. The build target assets-regenerate runs it into the source tree's assets/ folder;
// the normal build embeds the committed files and never runs it.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "assets/generator/BmpWriter.h"
#include "assets/generator/ColourQuantiser.h"
#include "assets/generator/GifWriter.h"
#include "assets/generator/IcoWriter.h"
#include "assets/generator/JpegWriter.h"
#include "assets/generator/PictureMaker.h"

namespace {

// Quality at which every pixel of the flat panel, even beside the black outline, decodes within
// two steps of the skin colour.
constexpr int JpegQuality = 99;
constexpr int LogoSize = 48;
// The glyphs' second palette entry is the transparent one.
constexpr int GlyphTransparentIndex = 1;

bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "qv-assetgen: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(file.fileName()),
                static_cast<long long>(bytes.size()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Only off-screen drawing is done; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv-assetgen OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "qv-assetgen: cannot create %s\n", argv[1]);
        return 1;
    }

    using qv::ColourQuantiser;
    using qv::PictureMaker;
    const int transparent = ColourQuantiser::TransparentIndex;

    // The logo's transparent entry is the skin colour, the icon's is black, as the icon's
    // AND mask drawing expects.
    const QImage logo =
        ColourQuantiser::toIndexed(PictureMaker::creatureCutout(LogoSize), PictureMaker::SkinColor);
    const QList<QImage> icon{
        ColourQuantiser::toIndexed(PictureMaker::creatureCutout(32), qRgb(0, 0, 0)),
        ColourQuantiser::toIndexed(PictureMaker::creatureCutout(16), qRgb(0, 0, 0)),
    };

    bool ok = writeFile(dir, "splash.bmp", qv::BmpWriter::encode(PictureMaker::splash()));
    ok = writeFile(dir, "background.jpg",
                   qv::JpegWriter::encode(PictureMaker::background(), JpegQuality)) &&
         ok;
    ok = writeFile(dir, "icon.ico", qv::IcoWriter::encode(icon, transparent)) && ok;
    ok = writeFile(dir, "logo.gif", qv::GifWriter::encode(logo, transparent)) && ok;

    const struct {
        const char* name;
        QImage glyph;
    } glyphs[] = {
        {"close.gif", PictureMaker::closeGlyph(PictureMaker::GlyphNormal)},
        {"close_hover.gif", PictureMaker::closeGlyph(PictureMaker::SkinColor)},
        {"minimise.gif", PictureMaker::minimiseGlyph(PictureMaker::GlyphNormal)},
        {"minimise_hover.gif", PictureMaker::minimiseGlyph(PictureMaker::SkinColor)},
    };
    for (const auto& g : glyphs) {
        ok = writeFile(dir, g.name, qv::GifWriter::encode(g.glyph, GlyphTransparentIndex)) && ok;
    }
    return ok ? 0 : 1;
}
