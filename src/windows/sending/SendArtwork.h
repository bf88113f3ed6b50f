#pragma once
// The send window's own pictures, drawn in code: the sent marker and the
// button symbols.
#include <QIcon>
#include <QPixmap>

enum class SendSymbol { Sent, Add, Delete, AddressBook, Count, Preview, Send, Lists, Settings };

QPixmap sendSymbol(SendSymbol symbol, int size = 24);
QIcon sendIcon(SendSymbol symbol);
