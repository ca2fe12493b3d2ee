#pragma once

#include "Report.h"

#include <QObject>

class QPagedPaintDevice;
class QPainter;

namespace report {

// Lays a report out into pages, one page per turn of the event loop when started, so that a
// preview can show the first page while the others are produced.
class PageGenerator : public QObject {
    Q_OBJECT
public:
    explicit PageGenerator(Report& report, QObject* parent = nullptr);
    ~PageGenerator() override;

    void start();    // progressive
    void runToEnd(); // all at once

    bool isFinished() const { return m_finished; }
    // Why the layout stopped short (an amount beyond what the program holds), in French; empty
    // when it went to its end.
    QString failure() const { return m_failure; }
    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(size_t(index)); } // 0-based
    const std::vector<Page>& pages() const { return m_pages; }
    const Report& report() const { return m_report; }

signals:
    void pageReady(int number); // 1-based
    void finished();

private:
    bool step(); // lays out one page; false when the report is done (or failed)
    bool layOutPage();
    void scheduleNext();

    struct State;
    Report& m_report;
    std::unique_ptr<State> m_state;
    std::vector<Page> m_pages;
    bool m_started = false;
    bool m_finished = false;
    QString m_failure;
};

// Paints one page on a painter whose device has the given resolution (dots per inch), with the
// paper's top left corner at the painter's origin.
void paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY);
// Prints pages `from` to `to` (1-based, inclusive) on a paged device (a printer or a PDF writer).
void printPages(const std::vector<Page>& pages, const QPageLayout& layout, QPagedPaintDevice& device, int from, int to);
// Writes pages `from` to `to` (all when 0) to a PDF file; false when the file cannot be written.
bool writePdf(const std::vector<Page>& pages, const QPageLayout& layout, const QString& path, const QString& title,
              int from = 0, int to = 0);

} // namespace report
