#pragma once

class QWidget;

/// Room at the end of a page's scrolling content for the chrome that floats
/// over the bottom of the window (bottom bar and profile chip): with it the
/// last control of the page can always be scrolled clear of the chrome.
/// Sets the bottom margin of every scroll area's content below page to its
/// own margin plus room; calling again replaces the earlier room.
void reserve_chrome_room(QWidget *page, int room);
