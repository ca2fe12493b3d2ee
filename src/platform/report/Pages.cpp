#include "Pages.h"

#include "../Formats.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace report {

namespace {

constexpr double MeasureDpi = 1200;

// A font's metrics on one kind of device at one resolution, with the advances of the Latin-1
// letters kept as they are first met: the width of most lines then comes without shaping them.
struct DeviceFont {
    QFontMetricsF fm;
    std::array<qreal, 256> advances;
    DeviceFont(const QFont& font, const QPaintDevice* device) : fm(font, device) { advances.fill(-1); }
    // The letters' own advances added up (no kerning), or -1 when one lies outside Latin-1.
    qreal latinWidth(const QString& text)
    {
        qreal width = 0;
        for (const QChar c : text) {
            if (c.unicode() >= advances.size()) return -1;
            qreal& a = advances[c.unicode()];
            if (a < 0) a = fm.horizontalAdvance(c);
            width += a;
        }
        return width;
    }
};

DeviceFont& deviceFont(const QFont& font, const QPaintDevice* device)
{
    static std::map<std::tuple<const QFont*, int, int, int>, DeviceFont> known;
    const auto key = std::make_tuple(&font, device->devType(), device->logicalDpiX(), device->logicalDpiY());
    auto it = known.find(key);
    if (it == known.end()) it = known.try_emplace(key, font, device).first;
    return it->second;
}

// Size in millimetres of a text set in `font`, wrapped to `widthMm` when it is positive.
QSizeF measure(const QString& text, const Font& font, double widthMm, bool wrap)
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254));
        return img;
    }();
    const double k = MeasureDpi / 25.4;
    // Metrics made once per font (making them is the costly part of measuring).
    const QFontMetricsF& fm = deviceFont(cachedQFont(font), &device).fm;
    if (text.isEmpty()) return {0, fm.height() / k};
    if (wrap && widthMm > 0) {
        const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * k, 1e7), Qt::TextWordWrap, text);
        return {r.width() / k, r.height() / k};
    }
    // One line: its advance, without the text layout engine.
    if (!text.contains(QLatin1Char('\n'))) return {fm.horizontalAdvance(text) / k, fm.height() / k};
    const QRectF r = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), 0, text);
    return {r.width() / k, qMax(r.height(), fm.height()) / k};
}

// Whether a text set on one line (or on its own lines) fits `widthMm`: first by its letters'
// advances with room for kerning, measured only when that is not enough.
bool fitsWidth(const QString& text, const Font& font, double widthMm)
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254));
        return img;
    }();
    const qreal letters = deviceFont(cachedQFont(font), &device).latinWidth(text);
    if (letters >= 0 && letters * 1.02 <= widthMm * MeasureDpi / 25.4) return true;
    return measure(text, font, 0, false).width() <= widthMm;
}

} // namespace

QSizeF textSizeMm(const QString& text, const Font& font)
{
    return measure(text, font, 0, false);
}

bool textFits(const QString& text, const Font& font, const QSizeF& boxMm, bool wordWrap)
{
    if (text.isEmpty() || boxMm.width() <= 0) return true;
    if (!wordWrap) return fitsWidth(text, font, boxMm.width());
    return boxMm.height() <= 0 || measure(text, font, boxMm.width(), true).height() <= boxMm.height() + 0.01;
}

void fitToBox(const QString& text, Font& font, const QSizeF& boxMm, bool wordWrap)
{
    // A figure or a name never loses a letter: what does not fit its box is set smaller until it
    // does (in quarter points, so that few sizes are made).
    for (int i = 0; i < 40 && !textFits(text, font, boxMm, wordWrap); ++i) {
        double factor = 0.92;
        if (!wordWrap) factor = std::min(factor, boxMm.width() / std::max(measure(text, font, 0, false).width(), 1e-6));
        const double smaller = std::floor(font.size * factor * 4) / 4;
        font.size = smaller < font.size ? smaller : font.size - 0.25;
        if (font.size <= 1) {
            font.size = 1;
            return;
        }
    }
}

namespace {

// Text of a field: the value as the grids show it; a mask of digits and blanks formats numbers
// as "### ### ### ##0.00" does (blank-grouped thousands, two decimals).
QString fieldText(const Context& ctx, const Item& item)
{
    const std::optional<fb::Value> v = ctx.value(item.column);
    if (!v) return {};
    if (!item.mask.isEmpty() && !v->isNull() &&
        (v->kind() == fb::Value::Kind::Decimal || v->kind() == fb::Value::Kind::Int)) {
        const int point = int(item.mask.lastIndexOf(QLatin1Char('.')));
        const int decimals = point < 0 ? 0 : int(item.mask.size()) - point - 1;
        return v->toMoney().toDisplayString(decimals);
    }
    return v->toString();
}

QString itemText(const Context& ctx, const Item& item)
{
    switch (item.kind) {
    case Item::Kind::Label:
    case Item::Kind::Memo:
        return item.text;
    case Item::Kind::Field:
        return item.text + fieldText(ctx, item);
    case Item::Kind::Expression:
        return item.expression ? item.expression(ctx) : item.text;
    case Item::Kind::SysData:
        switch (item.system) {
        case Item::System::PageNumber:
            return item.text + QString::number(ctx.page);
        case Item::System::Date:
            return item.text + formats::date(ctx.printed.date());
        case Item::System::Time:
            return item.text + formats::time(ctx.printed.time());
        case Item::System::DateTime:
            return item.text + formats::date(ctx.printed.date()) + QLatin1Char(' ') + formats::time(ctx.printed.time());
        }
        break;
    default:
        break;
    }
    return {};
}

} // namespace

struct PageGenerator::State {
    enum class Phase { Begin, Rows, Summary, Done } phase = Phase::Begin;
    Context ctx;
    Page page;
    bool pageOpen = false;
    double y = 0;       // mm from the paper's top
    double bodyTop = 0; // y once the page's headers are laid out
    QSizeF paper;
    QMarginsF margins;
    bool titleDone = false;
    bool titleOnPage = false; // the page being laid out holds the title
};

PageGenerator::PageGenerator(Report& report, QObject* parent)
    : QObject(parent), m_report(report), m_state(std::make_unique<State>())
{
}

PageGenerator::~PageGenerator() = default;

void PageGenerator::start()
{
    if (m_started) return;
    m_started = true;
    scheduleNext();
}

void PageGenerator::scheduleNext()
{
    QTimer::singleShot(0, this, [this] {
        if (step()) scheduleNext();
    });
}

void PageGenerator::runToEnd()
{
    m_started = true;
    while (step()) {
    }
}

bool PageGenerator::step()
{
    if (m_finished) return false;
    // A total beyond what an amount holds stops the layout with the reason, never the program.
    try {
        return layOutPage();
    } catch (const MoneyOverflow&) {
        m_failure = MoneyOverflow::text();
    } catch (const std::exception&) {
        m_failure = QStringLiteral("Le document n'a pas pu être préparé.");
    }
    m_finished = true;
    emit finished();
    return false;
}

bool PageGenerator::layOutPage()
{
    State& s = *m_state;
    Report& r = m_report;

    // Lays a band out at the top of the paper (y = 0); the hook runs once per printing.
    struct Laid {
        bool shown = false;
        double height = 0;
        std::vector<Op> ops;
    };
    auto layoutBand = [&](Band& band) -> Laid {
        Laid laid;
        if (!band.visible) return laid;
        if (band.beforePrint && !band.beforePrint(band, s.ctx)) return laid;
        laid.shown = true;
        const double left = s.margins.left();
        const double width = s.paper.width() - s.margins.left() - s.margins.right();
        double height = r.toMm(band.height);
        std::vector<Op> ops;
        for (const Item& item : band.items) {
            if (!item.visible) continue;
            QRectF rect(left + r.toMm(item.rect.x()), r.toMm(item.rect.y()), r.toMm(item.rect.width()),
                        r.toMm(item.rect.height()));
            Op op;
            op.rect = rect;
            switch (item.kind) {
            case Item::Kind::Shape: {
                op.penColor = item.penColor;
                op.penWidth = r.toMm(item.penWidth);
                op.brushColor = item.brushColor;
                switch (item.shape) {
                case Item::Shape::Rectangle:
                    op.kind = Op::Kind::Rect;
                    break;
                case Item::Shape::Ellipse:
                    op.kind = Op::Kind::Ellipse;
                    break;
                case Item::Shape::HorizontalLine:
                    op.kind = Op::Kind::Line;
                    op.rect = QRectF(rect.left(), rect.center().y(), rect.width(), 0);
                    break;
                case Item::Shape::VerticalLine:
                    op.kind = Op::Kind::Line;
                    op.rect = QRectF(rect.center().x(), rect.top(), 0, rect.height());
                    break;
                }
                break;
            }
            case Item::Kind::Image:
                op.kind = Op::Kind::Image;
                op.image = item.image;
                op.keepAspect = item.keepAspect;
                if (op.image.isEmpty()) continue;
                break;
            default: {
                op.kind = Op::Kind::Text;
                op.text = itemText(s.ctx, item);
                op.font = item.font;
                if (op.font.pixels) {
                    op.font.size = op.font.size * 72.0 / 96.0;
                    op.font.pixels = false;
                }
                op.color = item.color;
                op.alignment = item.alignment;
                op.wordWrap = item.wordWrap || item.stretch || item.kind == Item::Kind::Memo;
                if (rect.width() <= 0 && item.autoSize) {
                    const QSizeF size = measure(op.text, op.font, 0, false);
                    op.rect.setWidth(size.width());
                    if (rect.height() <= 0) op.rect.setHeight(size.height());
                }
                if (item.stretch) {
                    const QSizeF size = measure(op.text, op.font, op.rect.width(), true);
                    if (size.height() > op.rect.height()) op.rect.setHeight(size.height());
                } else if (op.rect.width() > 0) {
                    fitToBox(op.text, op.font, op.rect.size(), op.wordWrap);
                }
                if (item.background.alpha() > 0) {
                    Op bg;
                    bg.kind = Op::Kind::Rect;
                    bg.rect = op.rect;
                    bg.brushColor = item.background;
                    ops.push_back(bg);
                }
                break;
            }
            }
            height = qMax(height, op.rect.bottom());
            ops.push_back(std::move(op));
        }
        const QRectF area(left, 0, width, height);
        if (band.color.alpha() > 0) {
            Op bg;
            bg.kind = Op::Kind::Rect;
            bg.rect = area;
            bg.brushColor = band.color;
            laid.ops.push_back(bg);
        }
        for (auto& op : ops)
            laid.ops.push_back(std::move(op));
        auto line = [&](QPointF a, QPointF b) {
            Op l;
            l.kind = Op::Kind::Line;
            l.rect = QRectF(a, b);
            l.penColor = band.frameColor;
            l.penWidth = 0.2;
            laid.ops.push_back(l);
        };
        if (band.frameTop) line(area.topLeft(), area.topRight());
        if (band.frameBottom) line(area.bottomLeft(), area.bottomRight());
        if (band.frameLeft) line(area.topLeft(), area.bottomLeft());
        if (band.frameRight) line(area.topRight(), area.bottomRight());
        laid.height = height;
        return laid;
    };

    auto put = [&](Laid& laid) {
        for (Op& op : laid.ops) {
            op.rect.translate(0, s.y);
            s.page.ops.push_back(std::move(op));
        }
        s.y += laid.height;
    };
    auto place = [&](Band* band) {
        if (!band) return;
        Laid laid = layoutBand(*band);
        if (laid.shown) put(laid);
    };

    Band* footer = r.band(Band::Type::PageFooter);
    const double footerHeight = footer && footer->visible ? r.toMm(footer->height) : 0;
    auto bottom = [&] { return s.paper.height() - s.margins.bottom() - footerHeight; };

    auto openPage = [&] {
        s.page = Page{s.paper, {}};
        s.pageOpen = true;
        s.y = s.margins.top();
        s.ctx.page = int(m_pages.size()) + 1;
        if (s.ctx.page > 1 || r.firstPageHeader) place(r.band(Band::Type::PageHeader));
        s.titleOnPage = !s.titleDone;
        if (!s.titleDone) {
            place(r.band(Band::Type::Title));
            s.titleDone = true;
        }
        place(r.band(Band::Type::ColumnHeader));
        s.bodyTop = s.y;
    };
    auto closePage = [&](bool last) {
        if (footer && (!last || r.lastPageFooter)) {
            const double saved = s.y;
            s.y = s.paper.height() - s.margins.bottom() - footerHeight;
            place(footer);
            s.y = saved;
        }
        m_pages.push_back(std::move(s.page));
        s.pageOpen = false;
        emit pageReady(int(m_pages.size()));
    };
    // Puts a band on the page, on a new page when it does not fit (unless the page is empty).
    // Returns true when a page was completed meanwhile.
    auto flow = [&](Band* band) -> bool {
        if (!band) return false;
        Laid laid = layoutBand(*band);
        if (!laid.shown) return false;
        bool turned = false;
        // A page holding only its headers takes the band however tall; one holding the title
        // counts as written.
        if (s.y + laid.height > bottom() + 1e-6 && (s.y > s.bodyTop + 1e-6 || s.titleOnPage)) {
            closePage(false);
            openPage();
            turned = true;
        }
        put(laid);
        return turned;
    };

    if (s.phase == State::Phase::Begin) {
        QRectF full = r.layout.fullRect(QPageLayout::Millimeter);
        s.paper = full.size();
        s.margins = r.layout.margins(QPageLayout::Millimeter);
        s.ctx.data = r.data;
        s.ctx.printed = QDateTime::currentDateTime();
        if (r.beforePrint) r.beforePrint(r);
        const bool empty = !r.data || r.data->isEmpty();
        if (empty && !r.printIfEmpty) {
            s.phase = State::Phase::Done;
        } else {
            openPage();
            s.ctx.row = 0;
            s.phase = State::Phase::Rows;
        }
    }

    while (s.phase == State::Phase::Rows) {
        if (!r.data || s.ctx.row >= r.data->rowCount()) {
            s.ctx.row = r.data && !r.data->isEmpty() ? r.data->rowCount() - 1 : -1;
            s.phase = State::Phase::Summary;
            break;
        }
        Band* detail = r.band(Band::Type::Detail);
        bool turned = false;
        if (detail && detail->visible) {
            // COUNT counts the line being printed.
            ++s.ctx.count;
            turned = flow(detail);
        }
        ++s.ctx.row;
        if (turned) return true; // one page per step
    }

    if (s.phase == State::Phase::Summary) {
        for (Band& band : r.bands)
            if (band.type == Band::Type::Summary) flow(&band);
        closePage(true);
        s.phase = State::Phase::Done;
    }

    if (s.phase == State::Phase::Done && !m_finished) {
        if (r.afterPrint) r.afterPrint(r);
        m_finished = true;
        emit finished();
    }
    return false;
}

void paintPage(QPainter& p, const Page& page, double dpiX, double dpiY)
{
    const double kx = dpiX / 25.4, ky = dpiY / 25.4;
    auto map = [&](const QRectF& r) { return QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The font and the text colour are set only when they change (setting them costs as much as
    // a short text).
    const QFont* fontSet = nullptr;
    QColor textColourSet;
    bool textPenSet = false;
    for (const Op& op : page.ops) {
        const QRectF r = map(op.rect);
        QPen pen = op.penColor.alpha() > 0 ? QPen(op.penColor, qMax(1.0, op.penWidth * kx)) : QPen(Qt::NoPen);
        if (op.kind != Op::Kind::Text) textPenSet = false;
        switch (op.kind) {
        case Op::Kind::Text: {
            if (op.text.isEmpty()) break; // nothing to set (an empty field)
            const QFont& font = cachedQFont(op.font);
            if (fontSet != &font) {
                p.setFont(font);
                fontSet = &font;
            }
            if (!textPenSet || textColourSet != op.color) {
                p.setPen(op.color);
                textColourSet = op.color;
                textPenSet = true;
            }
            int flags = int(op.alignment) | Qt::TextDontClip;
            if (op.wordWrap) flags |= Qt::TextWordWrap;
            // A text laid out without a width keeps to its line.
            QRectF box = r.width() > 0 ? r : QRectF(r.topLeft(), QSizeF(1e6, r.height()));
            DeviceFont& metrics = deviceFont(font, p.device());
            const QFontMetricsF& fm = metrics.fm;
            const bool oneLine = !op.wordWrap && !op.text.contains(QLatin1Char('\n'));
            auto baseline = [&] {
                if (op.alignment & Qt::AlignBottom) return box.bottom() - fm.descent();
                if (op.alignment & Qt::AlignVCenter) return box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
                return box.top() + fm.ascent();
            };
            // One line set from the left whose letters, added up with room to spare for kerning,
            // fit its box: set at its place without shaping it to measure it.
            const bool fromLeft = !(op.alignment & (Qt::AlignRight | Qt::AlignHCenter));
            if (oneLine && fromLeft) {
                const qreal letters = metrics.latinWidth(op.text);
                if (letters >= 0 && letters * 1.02 + 1 <= box.width()) {
                    p.drawText(QPointF(box.left(), baseline()), op.text);
                    break;
                }
            }
            // One line that fits its box as it is set on this device: set at its place directly,
            // without the text layout engine and the clip.
            double drawn = -1;
            if (oneLine && r.width() > 0) {
                drawn = fm.horizontalAdvance(op.text);
                if (drawn <= box.width()) {
                    double x = box.left();
                    if (op.alignment & Qt::AlignRight)
                        x = box.right() - drawn;
                    else if (op.alignment & Qt::AlignHCenter)
                        x = box.left() + (box.width() - drawn) / 2;
                    p.drawText(QPointF(x, baseline()), op.text);
                    break;
                }
            }
            const double measured = drawn > 0 ? measure(op.text, op.font, 0, false).width() * kx : -1;
            // One line that fits once narrowed to the width the layout measured: set narrowed.
            if (drawn > measured && measured > 0 && measured <= box.width()) {
                const double sx = measured / drawn;
                double x = box.left();
                if (op.alignment & Qt::AlignRight)
                    x = box.right() - measured;
                else if (op.alignment & Qt::AlignHCenter)
                    x = box.left() + (box.width() - measured) / 2;
                const QTransform kept = p.transform();
                p.translate(x, baseline());
                p.scale(sx, 1);
                p.drawText(QPointF(0, 0), op.text);
                p.setTransform(kept);
                break;
            }
            p.save();
            // Cut to the box's width only (and the few pixels a last letter's stroke may pass its
            // advance): a line keeps its accents and descenders whole.
            const double overhang = fm.height() * 0.2;
            p.setClipRect(box.adjusted(-overhang, -fm.height(), overhang, fm.height()), Qt::IntersectClip);
            // Glyphs come out wider at some resolutions than at the one the layout measured: the
            // line is narrowed back to its measured width, so what fitted its box still does.
            if (drawn > measured && measured > 0) {
                const double sx = measured / drawn;
                p.translate(box.left(), 0);
                p.scale(sx, 1);
                box = QRectF(0, box.top(), box.width() / sx, box.height());
            }
            p.drawText(box, flags, op.text);
            p.restore();
            break;
        }
        case Op::Kind::Rect:
            p.setPen(pen);
            p.setBrush(op.brushColor.alpha() > 0 ? QBrush(op.brushColor) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            break;
        case Op::Kind::Ellipse:
            p.setPen(pen);
            p.setBrush(op.brushColor.alpha() > 0 ? QBrush(op.brushColor) : QBrush(Qt::NoBrush));
            p.drawEllipse(r);
            break;
        case Op::Kind::Line:
            p.setPen(pen.style() == Qt::NoPen ? QPen(Qt::black, 1) : pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Op::Kind::Image: {
            QImage img = QImage::fromData(op.image);
            if (img.isNull()) break;
            QRectF target = r;
            if (op.keepAspect) {
                QSizeF s = img.size().scaled(r.size().toSize(), Qt::KeepAspectRatio);
                target = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
            }
            p.drawImage(target, img);
            break;
        }
        }
    }
    p.restore();
}

void printPages(const std::vector<Page>& pages, const QPageLayout& layout, QPagedPaintDevice& device, int from, int to)
{
    if (pages.empty()) return;
    from = qBound(1, from, int(pages.size()));
    to = qBound(from, to, int(pages.size()));
    QPageLayout full = layout;
    full.setMargins(QMarginsF(0, 0, 0, 0));
    full.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    device.setPageLayout(full);
    QPainter p(&device);
    for (int n = from; n <= to; ++n) {
        if (n > from) device.newPage();
        paintPage(p, pages[size_t(n - 1)], device.logicalDpiX(), device.logicalDpiY());
    }
}

bool writePdf(const std::vector<Page>& pages, const QPageLayout& layout, const QString& path, const QString& title,
              int from, int to)
{
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) return false;
    }
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("ROULIX"));
    writer.setResolution(300);
    if (from <= 0) from = 1;
    if (to <= 0) to = int(pages.size());
    printPages(pages, layout, writer, from, to);
    return QFileInfo(path).size() > 0;
}

} // namespace report
