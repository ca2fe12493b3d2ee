// Turns the user guide's Markdown pages into HTML pages for the package:
//   roulix_guide_html docs/guide OUTDIR
// Each page's links to other pages lead to their HTML; the pictures are copied beside them.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>

// Works in two passes: each Markdown page is converted by QTextDocument and its HTML then adjusted
// as text, after which the PNG pictures are copied. The first file that cannot be opened or copied
// ends the run with 1, leaving what was already written.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage : roulix_guide_html SOURCE DESTINATION\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QDir target(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(target.filePath(QStringLiteral("images")));
    // The colon is excluded so that links with a scheme, such as https:, stay as they are;
    // page.md#part becomes page.html#part.
    static const QRegularExpression pageLink(QStringLiteral("href=\"([^\":]+)\\.md(#[^\"]*)?\""));
    for (const QString& name : source.entryList({QStringLiteral("*.md")}, QDir::Files)) {
        QFile in(source.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) return 1;
        const QString markdown = QString::fromUtf8(in.readAll());
        QTextDocument doc;
        doc.setMarkdown(markdown);
        // Takes the first line without its first two characters: "# Clients" gives "Clients".
        const QString title = markdown.section(QLatin1Char('\n'), 0, 0).mid(2).trimmed();
        doc.setMetaInformation(QTextDocument::DocumentTitle, title);
        QString html = doc.toHtml();
        html.replace(pageLink, QStringLiteral("href=\"\\1.html\\2\""));
        html.replace(QStringLiteral("<html>"), QStringLiteral("<html lang=\"fr\">"));
        QFile out(target.filePath(QString(name).replace(QStringLiteral(".md"), QStringLiteral(".html"))));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(html.toUtf8());
    }
    const QDir images(source.filePath(QStringLiteral("images")));
    for (const QString& name : images.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // QFile::copy() refuses to overwrite, so a second run would fail without this.
        QFile::remove(target.filePath(QStringLiteral("images/") + name));
        if (!QFile::copy(images.filePath(name), target.filePath(QStringLiteral("images/") + name))) return 1;
    }
    return 0;
}
