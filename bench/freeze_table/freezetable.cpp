// The gradebook's score table, 500 students by 300 sessions: the first paint
// and a horizontal scroll across all columns in the frozen-column table,
// against a plain table view on the same model with the default header.

#include "shell/widgets/freezetablewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int students = 500;
constexpr int sessions = 300;
constexpr int runs = 3;
constexpr int scrollSteps = 120;

std::unique_ptr<QStandardItemModel> scoreModel()
{
    auto model = std::make_unique<QStandardItemModel>(students, sessions + 1);
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Student"));
    for (int c = 1; c <= sessions; ++c)
        model->setHeaderData(c, Qt::Horizontal,
                             QStringLiteral("Lecture %1\n%2/%3/2024").arg(c).arg(1 + c % 12).arg(1 + c % 28));
    for (int r = 0; r < students; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Student%1, First%1 (s%1)").arg(r)));
        for (int c = 1; c <= sessions; ++c)
            model->setItem(r, c, new QStandardItem(QString::number((r * 31 + c * 7) % 100 / 10.0, 'f', 2)));
    }
    return model;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures
{
    double firstPaint = 0;
    double scroll = 0;
};

// make builds the view; the first paint is construction to a drawn picture.
Figures measure(const std::function<QTableView *()> &make)
{
    std::vector<double> paints, scrolls;
    // Run 0 warms the font and glyph caches and is not counted.
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QTableView> view(make());
        view->resize(1200, 800);
        view->show();
        QApplication::processEvents();
        view->grab();
        const double paint = timer.nsecsElapsed() / 1e6;

        QScrollBar *bar = view->horizontalScrollBar();
        timer.restart();
        for (int step = 1; step <= scrollSteps; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / scrollSteps));
            view->grab();
        }
        if (run > 0) {
            paints.push_back(paint);
            scrolls.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    return {median(paints), median(scrolls)};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto model = scoreModel();

    // The plain view gets its model after construction, like the frozen one.
    const Figures plainWithModel = measure([&] {
        auto *view = new QTableView;
        view->setModel(model.get());
        return view;
    });
    const Figures frozen = measure([&] { return new FreezeTableWidget(model.get()); });

    std::printf("students: %d\nsessions: %d\n", students, sessions);
    std::printf("plain_first_paint_ms: %.1f\nfreeze_first_paint_ms: %.1f\n", plainWithModel.firstPaint,
                frozen.firstPaint);
    std::printf("plain_scroll_across_ms: %.1f\nfreeze_scroll_across_ms: %.1f\n", plainWithModel.scroll,
                frozen.scroll);
    std::printf("ratio: %.2f (frozen-column table first paint ms over plain table view first paint ms)\n",
                frozen.firstPaint / plainWithModel.firstPaint);
    std::printf("ratio: %.2f (frozen-column table scroll across ms over plain table view scroll across ms)\n",
                frozen.scroll / plainWithModel.scroll);
    return 0;
}
