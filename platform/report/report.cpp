// SPDX-License-Identifier: GPL-2.0-or-later
#include "report.h"

#include "chinesefonts.h"
#include "errors.h"
#include "messages.h"
#include "printing.h"
#include "reportpainter.h"
#include "reportpreview.h"

#include <QFileInfo>

// Holds one loaded template together with the datasets, paper size and stamp set by callers, and
// turns them into pages on demand. Text and picture changes are written into the loaded template
// itself, so the next load drops them, while datasets and paper size stay. prepare lays the pages
// out and stamps them; print and exportPdf call it and hand the result to painting, whose function
// Printing runs on a printer. Until a template is loaded, prepare and the object setters throw
// AppError.
const QString Report::kPreparing = QStringLiteral("正在准备打印页面…");

void Report::load(const QString& path)
{
    // Printouts must find their Song font even when main() forgot to install it.
    ChineseFonts::install();
    // Runs before the other two assignments: if it throws, the file name and stamp still match the
    // template that is kept.
    m_template = ReportTemplate::fromFile(path);
    m_fileName = path;
    m_stamp.clear();
}

QString Report::documentName() const
{
    if (m_template && !m_template->title.isEmpty())
        return m_template->title;
    // Drops the last suffix: drivers.frf becomes drivers.
    return QFileInfo(m_fileName).completeBaseName();
}

bool Report::hasObject(const QString& name) const
{
    return m_template && m_template->findText(name);
}

// The reference points into m_template, so it must not be kept across a load.
const ReportText& Report::object(const QString& name) const
{
    const ReportText* found = m_template ? m_template->findText(name) : nullptr;
    if (!found)
        throw AppError(QStringLiteral("报表 %1 中没有对象 %2").arg(QFileInfo(m_fileName).fileName(), name));
    return *found;
}

ReportText& Report::object(const QString& name)
{
    return const_cast<ReportText&>(std::as_const(*this).object(name));
}

QString Report::text(const QString& name) const
{
    return object(name).text;
}

void Report::setText(const QString& name, const QString& text)
{
    object(name).text = text;
}

bool Report::hasPicture(const QString& name) const
{
    return m_template && m_template->findPicture(name);
}

void Report::setPicture(const QString& name, const ReportDraw& draw)
{
    ReportPicture* found = m_template ? m_template->findPicture(name) : nullptr;
    if (!found)
        throw AppError(QStringLiteral("报表 %1 中没有图片 %2").arg(QFileInfo(m_fileName).fileName(), name));
    found->draw = draw;
}

void Report::addLine(const QString& name, const QString& line)
{
    // Adding A and then B to an empty object gives A, a line break, B; an empty line added to an
    // empty object leaves it empty.
    ReportText& target = object(name);
    target.text = target.text.isEmpty() ? line : target.text + u'\n' + line;
}

void Report::setDataset(const QString& name, const Dataset* dataset)
{
    // A name given again keeps its place in the list, because a plain [field] is taken from the
    // first dataset that has it.
    for (auto& entry : m_datasets)
        if (entry.first == name) {
            entry.second = dataset;
            return;
        }
    m_datasets.append({name, dataset});
}

QVector<PreparedPage> Report::prepare(const WorkStep& step) const
{
    if (!m_template)
        throw AppError(QStringLiteral("没有载入报表模板"));
    QVector<PreparedPage> pages = prepareReport(*m_template, m_datasets, m_paperSize, step);
    for (PreparedPage& page : pages)
        page.stamp = m_stamp;
    return pages;
}

bool Report::print(const QString& documentName) const
{
    LongWork work(QStringLiteral("打印"), kPreparing);
    QVector<PreparedPage> pages;
    try {
        pages = prepare(work.stepper());
        return Printing::printWithoutDialog(documentName.isEmpty() ? this->documentName() : documentName,
                                            painting(pages, work));
    } catch (const LongWork::Cancelled&) {
        return false;
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("打印"), Message::Icon::Warning);
        return false;
    }
}

void Report::exportPdf(const QString& path) const
{
    LongWork work(QStringLiteral("导出PDF"), kPreparing);
    const QVector<PreparedPage> pages = prepare(work.stepper());
    Printing::writePdf(path, documentName(), painting(pages, work));
}

// Both arguments are captured by reference, so pages and work must outlive the returned function.
Printing::Draw Report::painting(const QVector<PreparedPage>& pages, LongWork& work)
{
    return [&pages, &work](QPrinter& printer) {
        work.setLabel(QStringLiteral("正在输出 %1 页…").arg(pages.size()));
        paintReport(printer, pages, work.stepper());
    };
}

void Report::preview(PreviewButtons buttons, PrintFromPreview printMode, QWidget* parent)
{
    // The constructor prepares the pages, so its exceptions leave before a window opens.
    ReportPreview dialog(*this, buttons, printMode, parent);
    dialog.exec();
}
