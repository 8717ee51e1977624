#pragma once

class QWidget;

/// What to do with a batch some of whose tweaks need Administrator rights
/// the program does not have.
enum class AdminChoice { Cancel, Restart, WithoutAdmin };

/// Asks once, Cancel the default: "Restart as administrator", "Apply the N
/// that don't need it" (offered only when others > 0) or "Cancel". need of
/// total tweaks need the rights; others do not.
AdminChoice ask_admin_choice(QWidget *parent, int need, int total, int others);
