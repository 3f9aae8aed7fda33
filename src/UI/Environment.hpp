#pragma once

// Values handed down the view tree while it is built: the font, the
// foreground, the colour scheme and whether controls are enabled, plus any
// value of the application's own under a key type:
//
//   struct ThemeKey {
//     using Value = Theme;
//     static Value defaultValue() { return Theme{}; }
//   };
//   view.environment<ThemeKey>(theme);            // for everything inside `view`
//   ctx.environment<ThemeKey>()                   // read in a body
//
// An Environment is a small value; custom values are shared, not copied.

#include <any>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "UI/Font.hpp"
#include "UI/Paint.hpp"
#include "UI/TextAlignment.hpp"
#include "UI/Truncation.hpp"

namespace ui {

enum class ColorScheme { light, dark };

class Environment {
 public:
  Font font = Font::system(13);
  std::optional<Paint> foreground;  // nothing: the colour scheme's primary colour
  ColorScheme colorScheme = ColorScheme::light;
  bool enabled = true;
  int lineLimit = 0;  // 0: no limit
  Truncation truncation = Truncation::tail;
  TextAlignment textAlignment = TextAlignment::leading;
  double lineSpacing = 0;  // points added between lines

  // The foreground, or the primary text colour of the colour scheme.
  Paint foregroundOrPrimary() const;
  // The colour of dividers in this colour scheme.
  Color separator() const;

  // The same values: the built-in ones compared, the application's own
  // taken as the same only when they are the very values set before (they
  // need not be comparable). A modifier that sets them keeps what it made
  // while what it is given stays the same, so a rebuild finds them equal.
  bool operator==(const Environment& other) const {
    return font == other.font && foreground == other.foreground && colorScheme == other.colorScheme &&
           enabled == other.enabled && lineLimit == other.lineLimit && truncation == other.truncation &&
           textAlignment == other.textAlignment && lineSpacing == other.lineSpacing && custom_ == other.custom_;
  }

  template <class Key>
  const typename Key::Value& get() const {
    if (custom_) {
      auto it = custom_->find(std::type_index(typeid(Key)));
      if (it != custom_->end()) return *std::any_cast<typename Key::Value>(&it->second);
    }
    static const typename Key::Value fallback = Key::defaultValue();
    return fallback;
  }

  template <class Key>
  void set(typename Key::Value value) {
    auto next = custom_ ? std::make_shared<Custom>(*custom_) : std::make_shared<Custom>();
    (*next)[std::type_index(typeid(Key))] = std::any(std::move(value));
    custom_ = std::move(next);
  }

 private:
  using Custom = std::unordered_map<std::type_index, std::any>;
  std::shared_ptr<const Custom> custom_;
};

}  // namespace ui
