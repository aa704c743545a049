// The About box, built from its template.
#pragma once

class QWidget;

namespace qthost {

// Shows the About box modally until "OK", Escape or its close button ends it.
void RunAboutBox(QWidget* parent);

}  // namespace qthost
