#pragma once

#include <QFont>
#include <QString>

namespace vantrel {

// The font style-sheet text of `font`: CSS declarations without selector or braces,
// in this order, joined with "; " and with no ";" after the last one:
//   font-family: '<family>'          when the family is not empty (a quote or backslash escaped)
//   font-size: <n>pt                 when pointSize() > 0
//   font-size: <n>px                 else, when pixelSize() > 0
//   font-weight: bold | normal       always, from bold()
//   font-style: italic | normal      always, from italic()
//   text-decoration: underline line-through   (either word alone, or both) when one of them is set
QString font_to_css(const QFont &font);

} // namespace vantrel
