#pragma once

#include "widgets/tickets/pdf_pane.h"

class QObject;

// Qt PDF's document in a QPdfView that shows every page, fitted to its width.
PdfPane *newQtPdfPane(QWidget *parent, QObject *owner);
