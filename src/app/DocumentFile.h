#pragma once

#include <QString>

// Opens the file for reading and closes it unread, as the document keeps nothing of a
// file but its name. Never blocks: anything but a regular file is refused before it is
// opened. Returns an empty text on success, else the message to show.
QString OpenAndCloseUnread(const QString& path);
