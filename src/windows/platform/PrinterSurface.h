#pragma once
// The print surface on a real printer: the widget side of PrintSurface.
#include "platform/PrintSurface.h"

class QPrinter;

namespace platform {

// A surface on a QPrinter that the caller has set up (after the print
// dialog). The full-page mode is switched off, so positions start at the
// printable area.
class PrinterSurface : public PrintSurface {
public:
    explicit PrinterSurface(QPrinter* printer);
    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    // Starts the document. False when the printer cannot be opened.
    bool begin();
    bool isActive() const;

    void setFont(const PrintFont& font) override;
    PrintFont font() const override { return m_font; }
    double textWidth(const QString& text) override;
    double textHeight(const QString& text) override;
    double lineHeight() override;
    double pageWidth() const override;
    double pageHeight() const override;
    bool drawText(double left, double top, const QString& text) override;
    bool drawPicture(const QString& path, double left, double top, double width, double height) override;
    bool drawLine(double x1, double y1, double x2, double y2, int dots) override;
    bool drawBox(double left, double top, double right, double bottom, int dots) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    QString lastError() const override { return m_error; }

private:
    struct Private;
    Private* d;
    PrintFont m_font;
    QString m_error;
};

} // namespace platform
