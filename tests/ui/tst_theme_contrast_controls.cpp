// The theme's controls as they are drawn, in each of the twelve themes: column
// headers and the rows of lists and tables read, a control that cannot be used
// looks it, and a switch that is off does not read as on. Colours are read
// off the rendered picture, so a rule the style does not honour is caught too.
#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"
#include "ui/themes.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace theme_contrast;

namespace {

// What a piece of text is drawn on (the most common colour of the rectangle)
// and its ink (the pixel that stands out from it most).
struct Ink
{
    // Both colours come from the picture. Where nothing stands out they are equal, which gives the
    // lowest possible ratio, 1.
    QColor ground;
    QColor ink;
    double ratio() const { return contrast_ratio(ink, ground); }
};

// Counts the colours in the rectangle, takes the most frequent as the ground, then picks the
// colour with the highest contrast to it as the ink. Text must therefore cover less area than what
// it sits on. A rectangle outside the image yields no counts and two equal colours, so a control
// that was not drawn reads as having no contrast.
Ink read_ink(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    // Clipping keeps the pixel reads inside the image. The alpha bits are then forced on, so that
    // equal colours share one count.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    Ink out{QColor(ground), QColor(ground)};
    // Starts at the ratio of two equal colours, so the ink stays the ground unless something
    // differs from it.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast_ratio(QColor(it.key()), out.ground);
        if (ratio > best) {
            best = ratio;
            out.ink = QColor(it.key());
        }
    }
    return out;
}

// The gap between the strongest and weakest channel: 0 for any grey, 160 for (200, 120, 40). It
// serves as a measure of tint.
int chroma(const QColor &c)
{
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
}

// Showing the widget and processing events lets layout and style settle; grabbed earlier, the
// controls might not have their final places. The fixed format gives the pixel reads plain RGB
// values.
QImage render(QWidget *top)
{
    top->show();
    QCoreApplication::processEvents();
    return top->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Gives the widget's place in the coordinates of top, which are those of the rendered picture. The
// inset trims the outer edge, so that a border is less likely to be taken for ink: 100 by 30
// becomes 96 by 26.
QRect rect_in(const QWidget *w, const QWidget *top, int inset = 2)
{
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size()).adjusted(inset, inset, -inset, -inset);
}

// The sheet of a theme with its own accent, as the window shows it.
QString sheet_of(const QString &theme)
{
    // The theme must be a known id, as the result of find_theme is used directly; the tests take
    // their ids from THEMES().
    return ThemeManager(theme, find_theme(theme)->value(QStringLiteral("default_accent"))).build_stylesheet();
}

QStringList theme_ids()
{
    QStringList ids;
    for (const auto &entry : THEMES())
        ids << entry.first;
    return ids;
}

} // namespace

class TestThemeContrastControls final : public QObject
{
    Q_OBJECT

private slots:
    void headersAndRowsRead_data();
    void headersAndRowsRead();
    void disabledLooksDisabled_data();
    void disabledLooksDisabled();
    void offSwitchDoesNotReadAsOn();
};

void TestThemeContrastControls::headersAndRowsRead_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("inDialog"); // History sits on the window, the preview in a dialog
    // Two rows for each theme, because the same sheet can style a list differently in a dialog.
    for (const QString &id : theme_ids()) {
        QTest::newRow(qPrintable(id + " page")) << id << false;
        QTest::newRow(qPrintable(id + " dialog")) << id << true;
    }
}

void TestThemeContrastControls::headersAndRowsRead()
{
    QFETCH(QString, theme);
    QFETCH(bool, inDialog);
    std::unique_ptr<QWidget> top = inDialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
    if (!inDialog) {
        // The plain widget stands in for the main window: the name lets rules addressed to it
        // apply, and the attribute has the sheet's background painted, which becomes the ground
        // behind the controls.
        top->setObjectName(QStringLiteral("MainWindow"));
        top->setAttribute(Qt::WA_StyledBackground, true);
    }
    top->setStyleSheet(sheet_of(theme));
    top->resize(640, 360);
    auto *layout = new QVBoxLayout(top.get());
    auto *tree = new QTreeWidget(top.get());
    tree->setHeaderLabels({"Change", "Now", "Then"});
    auto *group = new QTreeWidgetItem(tree, {"Visual effects"});
    new QTreeWidgetItem(group, {"HKCU\\Software\\Test\\Value", "REG_DWORD 0", "REG_DWORD 1"});
    // The child row is read below, and a row under a collapsed parent has no rectangle.
    group->setExpanded(true);
    auto *list = new QListWidget(top.get());
    list->addItems({"Recommended (built-in)", "Gaming (built-in)"});
    list->setCurrentRow(1); // the chosen row, on the accent
    layout->addWidget(tree);
    layout->addWidget(list);
    const QImage image = render(top.get());

    QStringList faults;
    // Collects faults instead of stopping at the first, so that a failing theme lists its
    // unreadable places together with their colours.
    const auto check = [&](const QString &what, const QRect &rect) {
        const Ink ink = read_ink(image, rect);
        if (ink.ratio() < BodyRatio)
            faults << QStringLiteral("%1: %2 on %3 = %4").arg(what, ink.ink.name(), ink.ground.name()).arg(ink.ratio(), 0, 'f', 2);
    };
    QHeaderView *header = tree->header();
    for (int section = 0; section < 3; ++section) {
        // Leaves out 2 pixels on each side to keep the lines between sections out of the reading:
        // a section 100 wide starting at 0 is read from 2 to 97. The cell is in header coordinates
        // until it is translated.
        const QRect cell(header->sectionViewportPosition(section) + 2, 2, header->sectionSize(section) - 4,
                         header->height() - 4);
        check(QStringLiteral("header %1").arg(section), cell.translated(header->mapTo(top.get(), QPoint(0, 0))));
    }
    const auto rows = [&](QAbstractItemView *view, const QList<QModelIndex> &indexes) {
        // visualRect() answers in viewport coordinates, so the offset is taken from the viewport;
        // using the view itself would miss its frame and the header above the rows.
        for (const QModelIndex &index : indexes)
            check(QStringLiteral("row %1").arg(index.data().toString()),
                  view->visualRect(index).adjusted(1, 1, -1, -1).translated(view->viewport()->mapTo(top.get(), QPoint(0, 0))));
    };
    // Covers a top-level row and the second column of a nested one, then an unselected and a
    // selected list row.
    rows(tree, {tree->indexFromItem(group), tree->indexFromItem(group->child(0), 1)});
    rows(list, {list->model()->index(0, 0), list->model()->index(1, 0)});
    QVERIFY2(faults.isEmpty(), qPrintable(theme + ": " + faults.join("; ")));
}

void TestThemeContrastControls::disabledLooksDisabled_data()
{
    QTest::addColumn<QString>("theme");
    for (const QString &id : theme_ids())
        QTest::newRow(qPrintable(id)) << id;
}

void TestThemeContrastControls::disabledLooksDisabled()
{
    // Each control twice, side by side: usable and not. The one that cannot be
    // used must be clearly fainter than the usable one (and still be seen).
    QFETCH(QString, theme);
    QWidget page;
    page.setObjectName(QStringLiteral("MainWindow"));
    page.setAttribute(Qt::WA_StyledBackground, true);
    page.setStyleSheet(sheet_of(theme));
    auto *pageColumn = new QVBoxLayout(&page);
    // Dialog buttons need a real dialog around them, since the sheet may treat them differently
    // there.
    QDialog dialog;
    dialog.setStyleSheet(page.styleSheet());
    auto *dialogColumn = new QVBoxLayout(&dialog);

    QList<QPair<QString, QPair<QWidget *, QWidget *>>> pairs;
    // Builds both widgets with the same factory, so the enabled state is their one difference.
    // They start without a parent; adding the row to the column hands them to the page or dialog,
    // which then owns them.
    const auto add = [&pairs](const QString &what, QVBoxLayout *column, const std::function<QWidget *()> &make) {
        auto *row = new QHBoxLayout;
        QWidget *usable = make();
        QWidget *unusable = make();
        unusable->setEnabled(false);
        row->addWidget(usable);
        row->addWidget(unusable);
        column->addLayout(row);
        pairs.append({what, {usable, unusable}});
    };
    add("primary button", pageColumn, [] { return new ModernButton("Apply selected", nullptr, true); });
    add("secondary button", pageColumn, [] { return new ModernButton("Presets", nullptr, false); });
    add("text field", pageColumn, [] { return new QLineEdit("Search tweaks"); });
    add("drop-down", pageColumn, [] {
        auto *box = new QComboBox;
        box->addItem("English");
        return box;
    });
    add("check box", pageColumn, [] { return new QCheckBox("Create a restore point"); });
    add("dialog button", dialogColumn, [] { return new QPushButton("Rename…"); });
    add("dialog default button", dialogColumn, [] {
        auto *button = new QPushButton("Apply");
        button->setDefault(true);
        return button;
    });
    // Rendered after the last pair is added, because another row would shift the layout and the
    // rectangles read below.
    const QImage pageImage = render(&page);
    const QImage dialogImage = render(&dialog);

    QStringList faults;
    for (const auto &pair : std::as_const(pairs)) {
        // The pair's own window tells which of the two pictures its rectangles belong to.
        QWidget *top = pair.second.first->window();
        const QImage &image = top == &page ? pageImage : dialogImage;
        const Ink usable = read_ink(image, rect_in(pair.second.first, top));
        const Ink unusable = read_ink(image, rect_in(pair.second.second, top));
        const QString line = QStringLiteral("%1: usable %2 on %3 (%4), disabled %5 on %6 (%7)")
                                 .arg(pair.first, usable.ink.name(), usable.ground.name())
                                 .arg(usable.ratio(), 0, 'f', 2)
                                 .arg(unusable.ink.name(), unusable.ground.name())
                                 .arg(unusable.ratio(), 0, 'f', 2);
        // With a usable ratio of 8, the disabled one must lie between 1.5 and 6. Pairs that pass
        // go on to the tint test: a disabled chroma of 60 beside a usable 100 fails there, as 60
        // is over 48 and twice 60 is over 100.
        if (unusable.ratio() > usable.ratio() * 0.75 || unusable.ratio() < 1.5)
            faults << line;
        // No colour of its own: a disabled text in the theme's tint reads as a live one.
        else if (chroma(unusable.ink) > 48 && chroma(unusable.ink) * 2 > chroma(usable.ink))
            faults << line + " is coloured";
    }
    QVERIFY2(faults.isEmpty(), qPrintable(theme + ":\n" + faults.join('\n')));
}

void TestThemeContrastControls::offSwitchDoesNotReadAsOn()
{
    QStringList faults;
    for (const QString &theme : theme_ids()) {
        QWidget page;
        page.setObjectName(QStringLiteral("MainWindow"));
        page.setAttribute(Qt::WA_StyledBackground, true);
        page.setStyleSheet(sheet_of(theme));
        auto *row = new QHBoxLayout(&page);
        auto *off = new ToggleSwitch(&page);
        auto *on = new ToggleSwitch(&page);
        on->setChecked(true);
        row->addWidget(off);
        row->addWidget(on);
        const QImage image = render(&page);
        // Converts a point in the switch's own coordinates to the page's and reads that single
        // pixel.
        const auto at = [&](ToggleSwitch *s, const QPointF &p) { return QColor(image.pixel(s->mapTo(&page, p.toPoint()))); };
        const QColor knobOff = at(off, off->knob_rect().center());
        // The tracks are sampled 6 pixels in from opposite ends, left for On and right for Off, to
        // stay clear of the knobs.
        const QColor trackOn = at(on, QPointF(on->track_rect().left() + 6, on->track_rect().center().y()));
        // The knob's limit below follows On's tint with a floor of 40: a track chroma of 150
        // allows 50, while 90 would give 30 and so allows 40.
        const QColor trackOff = at(off, QPointF(off->track_rect().right() - 6, off->track_rect().center().y()));
        // The accent is what On looks like: Off keeps a knob without a tint and a track unlike it.
        if (chroma(knobOff) > std::max(40, chroma(trackOn) / 3))
            faults << QStringLiteral("%1: the Off knob %2 is tinted like On's %3").arg(theme, knobOff.name(), trackOn.name());
        // Contrast compares lightness, so two different hues of similar lightness still count as
        // too alike.
        if (contrast_ratio(trackOff, trackOn) < 1.5)
            faults << QStringLiteral("%1: Off's track %2 is On's %3").arg(theme, trackOff.name(), trackOn.name());
    }
    // Checked after the loop, so one run reports the faults of all themes.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TestThemeContrastControls)
#include "tst_theme_contrast_controls.moc"
