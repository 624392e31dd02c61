#include "chartreport.h"

#include "chartlinefile.h"
#include "connection.h"
#include "estructura.h"
#include "systemparams.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

const QString kTitle = QStringLiteral("Plan General de Cuentas");

// Device units: fine enough that positions in millimetres keep their tenths.
constexpr int kDpi = 600;
double Mm(double mm) {
    return mm * kDpi / 25.4;
}

QFont ReportFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Plain letters, no ligatures: "fi" must read as two letters when the
    // document is searched or copied. Latin text needs no shaping anyway.
    font.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

constexpr double kBodyPoints = 8.5;
const double kNarrowestStep = Mm(1.5); // of the description's indentation by level

// Widths of texts in one font, summed from each character's advance: a
// hundred thousand lines are measured several times over, and shaping each
// text anew would cost more than drawing it. Kerning, left out, only narrows
// a text, so the sums never fall short. The same advances place the glyphs
// of texts drawn unshaped (GlyphRuns).
class TextWidths {
public:
    TextWidths(const QFont& font, QPaintDevice* device)
        : metrics(font, device), raw(QRawFont::fromFont(QFont(font, device))) {}
    double operator()(const QString& text) const {
        double width = 0;
        for (QChar ch : text) {
            if (ch.isSurrogate())
                return metrics.horizontalAdvance(text);
            width += glyph(ch).advance;
        }
        return width;
    }

    // Appends the glyphs of text set from x on the baseline y; false (and
    // nothing appended) when a character needs shaping. Each glyph sits on
    // the whole device unit nearest its place (a 600th of an inch, far below
    // what shows): the PDF writer spells every glyph's offset from the one
    // before, and whole numbers make a page's contents some 30 % shorter to
    // write and to compress. A space is left as the gap it makes, as
    // typesetters do: viewers and text extraction (pdftotext among them) end
    // a word at a gap, not at a space glyph, and a line holds a twentieth
    // fewer glyphs.
    bool appendGlyphs(const QString& text, double x, double y, QList<quint32>& indexes,
                      QList<QPointF>& positions) const {
        const qsizetype start = indexes.size();
        const int baseline = qRound(y);
        for (QChar ch : text) {
            const Glyph& g = glyph(ch);
            if (g.index == 0) {
                indexes.resize(start);
                positions.resize(start);
                return false;
            }
            if (ch != u' ') {
                indexes.append(g.index);
                positions.append(QPointF(qRound(x), baseline));
            }
            x += g.advance;
        }
        return true;
    }
    const QFontMetricsF metrics;
    const QRawFont raw;

private:
    // Latin letters, digits and signs come before the combining marks; only
    // they are set unshaped.
    static constexpr char16_t kUnshaped = 0x0300;
    struct Glyph {
        double advance = 0;
        quint32 index = 0; // 0: drawn as text, shaped
        bool known = false;
    };
    const Glyph& glyph(QChar ch) const {
        Glyph& g = ch.unicode() < kUnshaped ? latin_[ch.unicode()] : others_[ch.unicode()];
        if (!g.known) {
            g.known = true;
            g.advance = metrics.horizontalAdvance(ch);
            const QChar::Category category = ch.category();
            quint32 index = 0;
            int count = 1;
            if (ch.unicode() < kUnshaped && category != QChar::Other_Control &&
                category != QChar::Other_Format &&
                raw.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1)
                g.index = index;
        }
        return g;
    }
    mutable std::array<Glyph, kUnshaped> latin_{};
    mutable std::unordered_map<char16_t, Glyph> others_;
};

// A column of the body: its heading, its left edge and width, and whether its
// texts are centred (the short flag columns) or left-aligned.
struct Column {
    QString heading;
    double x = 0;
    double width = 0;
    bool centred = false;
};

QString IndexText(int index, const ChartReportHeader& header) {
    if (index <= 0)
        return QString();
    if (index <= 4 && !header.indexNames[size_t(index - 1)].trimmed().isEmpty())
        return header.indexNames[size_t(index - 1)].trimmed();
    return QStringLiteral("Índice %1").arg(index);
}

QString BookText(ChartLine::VatBook book) {
    switch (book) {
    case ChartLine::VatBook::Purchases:
        return QStringLiteral("Compras");
    case ChartLine::VatBook::Sales:
        return QStringLiteral("Ventas");
    case ChartLine::VatBook::None:
        break;
    }
    return QString();
}

// The page's geometry and fonts, worked out from the lines to print so that
// every code and flag fits its column. The lines are measured one by one as
// they are read (measure), and the columns placed once all are in (finish):
// only what sizes the columns is kept, never the lines.
class Layout {
public:
    Layout(QPaintDevice& device, const ChartReportHeader& header)
        : regular(ReportFont(kBodyPoints, false)), bold(ReportFont(kBodyPoints, true)),
          company(ReportFont(11, true)), title(ReportFont(13, true)), small(ReportFont(8, false)),
          regularWidths(regular, &device), boldWidths(bold, &device), header_(header) {
        width = device.width();
        height = device.height();
        lineHeight = boldMetrics.lineSpacing() * 1.15;
        codeWidth_ = boldMetrics.horizontalAdvance(QStringLiteral("Código"));
        adjustWidth_ = boldMetrics.horizontalAdvance(QStringLiteral("Ajuste"));
        for (int index = 1; index <= 4; ++index)
            adjustWidth_ =
                std::max(adjustWidth_, regularMetrics.horizontalAdvance(IndexText(index, header)));
        placeColumns();

        // Header: company and date, the title, the column headings and a rule.
        companyBaseline = QFontMetricsF(company, &device).ascent();
        titleBaseline = companyBaseline + QFontMetricsF(title, &device).lineSpacing() * 1.2;
        headingBaseline = titleBaseline + lineHeight * 1.6;
        bodyTop = headingBaseline + boldMetrics.descent() + Mm(1.5);
        footerRule = height - Mm(7);
        footerBaseline = height - Mm(2);
        linesPerPage = std::max(1, int((footerRule - Mm(2) - bodyTop) / lineHeight));
    }

    // Takes in one line of the chart, its code formatted.
    void measure(const ChartLine& line, const QString& code) {
        const TextWidths& widths = line.title ? boldWidths : regularWidths;
        const double codeWidth = widths(code);
        bool wider = false;
        if (codeWidth > codeWidth_) {
            codeWidth_ = codeWidth;
            wider = true;
        }
        if (line.index > 4) { // rows written elsewhere may carry any number
            const double adjustWidth =
                regularMetrics.horizontalAdvance(IndexText(line.index, header_));
            if (adjustWidth > adjustWidth_) {
                adjustWidth_ = adjustWidth;
                wider = true;
            }
        }
        if (wider)
            narrowDescription();

        const int level = CodeLevel(line.code.size(), header_.structure);
        if (level > 1) {
            // The column only narrows as lines come in: a name that does not
            // fit at the narrowest step now never will, and never decides it.
            const double textWidth = widths(line.description);
            if (Fits(description.width, textWidth, level) >= kNarrowestStep)
                nameWidths_[size_t(level - 2)].insert(textWidth);
        }
    }

    // Places the columns for every line measured, and the description's step.
    void finish() {
        // Each level steps the description in; on a deep chart the step
        // narrows so that every name fits whole. A name that would not fit at
        // the narrowest step is shortened rather than flattening the whole
        // chart; so is one longer than the column itself (written by another
        // program).
        indent = Mm(4);
        for (int level = 2; level <= 6; ++level) {
            const auto& names = nameWidths_[size_t(level - 2)];
            // The widest name that fits at the narrowest step needs the
            // narrowest step of its level.
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                const double fits = Fits(description.width, *it, level);
                if (fits >= kNarrowestStep) {
                    indent = std::min(indent, fits);
                    break;
                }
            }
        }
    }

    QFont regular, bold, company, title, small;
    TextWidths regularWidths, boldWidths;
    const QFontMetricsF& regularMetrics = regularWidths.metrics;
    const QFontMetricsF& boldMetrics = boldWidths.metrics;
    double width = 0, height = 0, lineHeight = 0, indent = 0;
    double companyBaseline = 0, titleBaseline = 0, headingBaseline = 0, bodyTop = 0;
    double footerRule = 0, footerBaseline = 0;
    int linesPerPage = 1;
    Column code, checkDigit, description, adjust, blocked, book, fixedAsset;

private:
    // The step that lets a name of that width fit whole at its level.
    static double Fits(double columnWidth, double textWidth, int level) {
        return (columnWidth - textWidth) / std::max(1, level - 1);
    }

    void placeColumns() {
        const double gap = Mm(3);
        const auto headingWidth = [this](const QString& text) {
            return boldMetrics.horizontalAdvance(text);
        };
        code = {QStringLiteral("Código"), 0, codeWidth_};
        double x = code.width + gap;
        if (header_.checkDigits) {
            checkDigit = {QStringLiteral("DV"), x, headingWidth(QStringLiteral("DV")), true};
            x += checkDigit.width + gap;
        }
        description.heading = QStringLiteral("Descripción");
        description.x = x;

        // The flag columns, from the right edge inwards.
        double right = width;
        const auto fromRight = [&](Column& column, const QString& heading, double contentWidth) {
            column = {heading, 0, std::max(headingWidth(heading), contentWidth), true};
            column.x = right - column.width;
            right = column.x - gap;
        };
        if (header_.fixedAssets)
            fromRight(fixedAsset, QStringLiteral("B. de Uso"), 0);
        fromRight(book, QStringLiteral("Libro IVA"),
                  std::max(regularMetrics.horizontalAdvance(QStringLiteral("Compras")),
                           regularMetrics.horizontalAdvance(QStringLiteral("Ventas"))));
        fromRight(blocked, QStringLiteral("Bloqueo"), 0);
        fromRight(adjust, QStringLiteral("Ajuste"), adjustWidth_);
        description.width = std::max(Mm(20), right - description.x);
    }

    // A wider code or index column narrows the description's: the names
    // that no longer fit at the narrowest step go.
    void narrowDescription() {
        placeColumns();
        for (int level = 2; level <= 6; ++level) {
            auto& names = nameWidths_[size_t(level - 2)];
            while (!names.empty() &&
                   Fits(description.width, *names.rbegin(), level) < kNarrowestStep)
                names.erase(std::prev(names.end()));
        }
    }

    const ChartReportHeader& header_;
    double codeWidth_ = 0, adjustWidth_ = 0;
    // The widths of the names of levels 2 to 6 that may still decide the
    // step, each once: sums of glyph advances (64ths of a device unit) no
    // wider than the column, so their number does not grow with the chart.
    std::array<std::set<double>, 5> nameWidths_;
};

// Texts in one font drawn as one run of glyphs, placed from the characters'
// advances as TextWidths measures them: the PDF writer's cost is mostly per
// text drawn, and shaping each text anew would cost as much again. A text
// that needs shaping (a character beyond Latin, a mark) is drawn on its own,
// in its place in the order. The run is drawn when the font changes and at
// flush (before a new page, and at the end).
class GlyphRuns {
public:
    explicit GlyphRuns(QPainter& painter) : painter_(painter) {}

    void setWidths(const TextWidths& widths) {
        if (widths_ != &widths)
            flush();
        widths_ = &widths;
    }
    void add(QPointF at, const QString& text) {
        if (!widths_->appendGlyphs(text, at.x(), at.y(), indexes_, positions_))
            addShaped(at, text);
    }
    // Draws text as the painter shapes it, in the painter's font (the
    // caller's, which it keeps that of the widths set).
    void addShaped(QPointF at, const QString& text) {
        flush();
        painter_.drawText(at, text);
    }
    void flush() {
        if (indexes_.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(widths_->raw);
        run.setGlyphIndexes(indexes_);
        run.setPositions(positions_);
        painter_.drawGlyphRun(QPointF(0, 0), run);
        indexes_.clear();
        positions_.clear();
    }

private:
    QPainter& painter_;
    const TextWidths* widths_ = nullptr;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

// Sets text in a column on the baseline y: centred or from the left edge.
void Cell(GlyphRuns& runs, const TextWidths& widths, const Column& column, double y,
          const QString& text) {
    if (text.isEmpty())
        return;
    const double x = column.centred ? column.x + (column.width - widths(text)) / 2 : column.x;
    runs.add(QPointF(x, y), text);
}

// A text laid out once, as the painter would shape it, with its baseline
// from (x, y): the glyph runs of its fonts, in device units.
QList<QGlyphRun> LaidOut(const QString& text, const QFont& font, QPaintDevice* device, double x,
                         double y) {
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    line.setPosition(QPointF(x, y - line.ascent()));
    return layout.glyphRuns();
}

// What every page shows besides its lines: the company and the date, the
// title, the column headings, the rules and the foot. The texts that do not
// change from page to page are laid out once, in one run per font; only the
// page's number is set on each page.
class PageFrame {
public:
    PageFrame(const Layout& layout, const ChartReportHeader& header, QPaintDevice* device)
        : layout_(layout), smallWidths_(layout.small, device) {
        add(LaidOut(header.company.trimmed(), layout.company, device, 0, layout.companyBaseline));
        const QString date = QStringLiteral("Fecha: ") + header.date.toString(u"dd/MM/yyyy");
        add(LaidOut(date, layout.regular, device,
                    layout.width - layout.regularMetrics.horizontalAdvance(date),
                    layout.companyBaseline));
        const QFontMetricsF titleMetrics(layout.title, device);
        add(LaidOut(kTitle, layout.title, device,
                    (layout.width - titleMetrics.horizontalAdvance(kTitle)) / 2,
                    layout.titleBaseline));
        for (const Column* column :
             {&layout.code, &layout.checkDigit, &layout.description, &layout.adjust,
              &layout.blocked, &layout.book, &layout.fixedAsset}) {
            if (column->heading.isEmpty())
                continue;
            const double x =
                column->centred
                    ? column->x + (column->width - layout.boldWidths(column->heading)) / 2
                    : column->x;
            add(LaidOut(column->heading, layout.bold, device, x, layout.headingBaseline), false);
        }
        add(LaidOut(kTitle, layout.small, device, 0, layout.footerBaseline));
    }

    void draw(QPainter& painter, int page, int pages) const {
        for (const QGlyphRun& run : runs_)
            painter.drawGlyphRun(QPointF(0, 0), run);
        painter.setPen(QPen(Qt::black, Mm(0.25)));
        painter.drawLine(QPointF(0, layout_.bodyTop - Mm(0.8)),
                         QPointF(layout_.width, layout_.bodyTop - Mm(0.8)));
        painter.drawLine(QPointF(0, layout_.footerRule),
                         QPointF(layout_.width, layout_.footerRule));

        painter.setFont(layout_.small);
        const QString number = QStringLiteral("Página %1 de %2").arg(page).arg(pages);
        GlyphRuns text(painter);
        text.setWidths(smallWidths_);
        text.add(QPointF(layout_.width - smallWidths_(number), layout_.footerBaseline), number);
        text.flush();
    }

private:
    // Joins runs to the runs of their fonts, their glyphs on whole device
    // units as the body's are (TextWidths::appendGlyphs), unless whole is
    // false: the headings keep their places as laid out, since pdftotext
    // groups them into one line by gaps that rounding would tip.
    void add(const QList<QGlyphRun>& runs, bool whole = true) {
        for (const QGlyphRun& run : runs) {
            auto same = std::find_if(runs_.begin(), runs_.end(), [&](const QGlyphRun& r) {
                return r.rawFont() == run.rawFont();
            });
            if (same == runs_.end()) {
                QGlyphRun joined;
                joined.setRawFont(run.rawFont());
                same = runs_.insert(runs_.end(), joined);
            }
            QList<quint32> indexes = same->glyphIndexes();
            QList<QPointF> positions = same->positions();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> places = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                indexes.append(glyphs[i]);
                positions.append(whole ? QPointF(qRound(places[i].x()), qRound(places[i].y()))
                                       : places[i]);
            }
            same->setGlyphIndexes(indexes);
            same->setPositions(positions);
        }
    }

    const Layout& layout_;
    const TextWidths smallWidths_;
    QList<QGlyphRun> runs_;
};

} // namespace

int CodeLevel(qsizetype length, const AccountStructure& structure) {
    for (int k = 0; k < 6; ++k)
        if (structure.count[size_t(k)] > 0 && length <= structure.end[size_t(k)])
            return k + 1;
    return 6;
}

void ReadChartLines(Connection& db, const ChartLineSink& sink) {
    // Lines whose trimmed codes are equal (stored with different blanks) come
    // together; they go on in the order of their stored codes.
    std::vector<std::pair<QString, ChartLine>> equal; // stored code, line
    const auto handOn = [&] {
        if (equal.size() > 1)
            std::stable_sort(equal.begin(), equal.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [stored, line] : equal)
            sink(line);
        equal.clear();
    };
    // Flags are whole numbers on every kind; a Null counts as not set. The
    // order is that of the index on the trimmed codes (compared by
    // characters where the kind can say so, as the tree reads them).
    const Dialect& dialect = db.dialect();
    const QString trimmed = dialect.trim(QStringLiteral("CODIGO"));
    const QString order =
        dialect.codeOrder(trimmed).isEmpty() ? trimmed : dialect.codeOrder(trimmed);
    db.forEachRow(QStringLiteral("SELECT CODIGO, dv, DESCRIPCION, TITULO, AJUSTE, INDICE, BLOQUEO, "
                                 "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes FROM MA_CUENTAS "
                                 "WHERE COALESCE(Dada_De_Baja, 0) = 0 ORDER BY ") +
                      order,
                  {}, [&](const Connection::Row& row) {
                      ChartLine line;
                      const QString stored = row.text(0);
                      line.code = stored.trimmed();
                      line.checkDigit = row.integer(1);
                      line.description = row.text(2).trimmed();
                      line.title = row.integer(3) != 0;
                      line.index = row.integer(4) != 0 ? row.integer(5) : 0;
                      line.blocked = row.integer(6) != 0;
                      // The purchases book first, as the record shows it.
                      if (row.integer(7) != 0)
                          line.book = ChartLine::VatBook::Purchases;
                      else if (row.integer(8) != 0)
                          line.book = ChartLine::VatBook::Sales;
                      line.fixedAsset = row.integer(9) != 0;
                      if (!equal.empty() && equal.front().second.code != line.code)
                          handOn();
                      equal.emplace_back(stored, std::move(line));
                  });
    handOn();
}

ChartReportHeader SessionChartHeader() {
    const SystemParams& params = SystemParams::instance();
    ChartReportHeader header;
    header.company = params.GetParam(QStringLiteral("NOMBRE"));
    header.date = QDate::currentDate();
    CargarDigitos();
    CargarPosiciones();
    header.structure = Estructura;
    header.checkDigits = params.IsSet(QStringLiteral("USADIGITOVERIFICADOR"));
    header.fixedAssets = params.IsSet(QStringLiteral("USA BIENES DE USO"));
    for (int i = 0; i < 4; ++i)
        header.indexNames[size_t(i)] =
            params.GetParam(QStringLiteral("Nombre_Indice%1").arg(i + 1));
    return header;
}

void WriteChartPdf(QIODevice& device, const ChartReportHeader& header,
                   const std::function<void(const ChartLineSink&)>& readLines) {
    QPdfWriter writer(&device);
    writer.setResolution(kDpi);
    writer.setTitle(kTitle + QStringLiteral(" - ") + header.company.trimmed());
    writer.setCreator(QStringLiteral("kt410r"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("no se pudo empezar el documento PDF");

    // First the lines are measured as they are read, and kept aside: the
    // columns, and so where each line goes, depend on all of them.
    Layout layout(writer, header);
    ChartLineFile lines;
    QString code; // one buffer for every formatted code
    readLines([&](const ChartLine& line) {
        code.truncate(0);
        AppendFormattedCode(code, line.code, header.structure);
        layout.measure(line, code);
        lines.append(line);
    });
    lines.finish();
    layout.finish();

    // The accounts, a blank line and the total.
    const qsizetype count = lines.size();
    const qsizetype rows = count + 2;
    const int pages =
        int(std::max<qsizetype>(1, (rows + layout.linesPerPage - 1) / layout.linesPerPage));
    const auto baseline = [&](qsizetype row) {
        return layout.bodyTop + double(row % layout.linesPerPage + 1) * layout.lineHeight -
               layout.boldMetrics.descent();
    };

    const PageFrame frame(layout, header, &writer);
    int page = 1;
    frame.draw(painter, page, pages);
    bool boldNow = false;
    painter.setFont(layout.regular);
    GlyphRuns text(painter);
    qsizetype i = 0;
    lines.forEach([&](const ChartLine& line) {
        if (i > 0 && i % layout.linesPerPage == 0) {
            text.flush();
            writer.newPage();
            frame.draw(painter, ++page, pages);
            painter.setFont(boldNow ? layout.bold : layout.regular);
        }
        if (line.title != boldNow) {
            boldNow = line.title;
            painter.setFont(boldNow ? layout.bold : layout.regular);
        }
        const TextWidths& widths = boldNow ? layout.boldWidths : layout.regularWidths;
        text.setWidths(widths);
        const double y = baseline(i);

        code.truncate(0);
        AppendFormattedCode(code, line.code, header.structure);
        text.add(QPointF(layout.code.x, y), code);
        if (header.checkDigits && !line.title)
            Cell(text, widths, layout.checkDigit, y, QString::number(line.checkDigit));

        const int level = CodeLevel(line.code.size(), header.structure);
        const double indent = layout.indent * (level - 1);
        const double room = layout.description.width - indent;
        if (widths(line.description) <= room)
            text.add(QPointF(layout.description.x + indent, y), line.description);
        else
            text.addShaped(QPointF(layout.description.x + indent, y),
                           widths.metrics.elidedText(line.description, Qt::ElideRight, room));

        Cell(text, widths, layout.adjust, y, IndexText(line.index, header));
        if (line.blocked)
            Cell(text, widths, layout.blocked, y, QStringLiteral("SI"));
        Cell(text, widths, layout.book, y, BookText(line.book));
        if (header.fixedAssets && line.fixedAsset)
            Cell(text, widths, layout.fixedAsset, y, QStringLiteral("SI"));
        ++i;
    });
    text.flush();

    const qsizetype totalRow = count + 1;
    while (totalRow / layout.linesPerPage + 1 > page) {
        writer.newPage();
        frame.draw(painter, ++page, pages);
    }
    painter.setFont(layout.bold);
    painter.drawText(QPointF(layout.code.x, baseline(totalRow)),
                     QStringLiteral("Total de cuentas: %1").arg(count));
    if (!painter.end())
        throw std::runtime_error("no se pudo terminar el documento PDF");
}
