#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// System fonts by name. "Arial" (and any unknown name) is Liberation Sans; a name that resolves
// to a font file through the search paths is that file. Text with characters the chosen font
// lacks (Chinese, for example) is set in WenQuanYi Micro Hei.
class FontLibrary {
  public:
    static FontLibrary* getInstance();
    // The font file for `name`, and the fallback for characters it lacks.
    std::string fileForName(const std::string& name) const;
    std::string fallbackFile() const;
    // The fallback from now on (a path; empty: the system's CJK font). Text pictures already
    // made are dropped, since they may have been set in the old one.
    void setFallbackFile(const std::string& path);
    // Every label's words at `scale` times their size from its next setting (the player's text
    // size; 1 by default, kept within 0.5 to 3).
    void setTextScale(float scale);
    float textScale() const { return textScale_; }
    // Opened fonts are cached by file and pixel size. Null when the file cannot be opened.
    TTF_Font* font(const std::string& file, int pixelSize);
    // True when every character of `text` has a glyph in `font`.
    static bool covers(TTF_Font* font, const std::string& text);

    // Rendered text pictures are kept by their look and text, most recent first.
    Texture* findText(const std::string& key);
    void keepText(const std::string& key, Texture* texture);
    void clearTextCache();
    std::size_t textCacheSize() const { return textOrder_.size(); }

  private:
    FontLibrary() = default;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<std::string, Texture*> texts_;
    std::vector<std::string> textOrder_;
    std::string fallback_;
    float textScale_ = 1.0f;
};

// Text in a system font, one line sized to the text or wrapped and aligned in given dimensions.
class Label : public Node {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize, const Size& dimensions = {},
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    // The size the words are drawn at: the font size times the text scale, less when they had
    // to be set smaller to fit the dimensions.
    float getShownFontSize() const { return shownFontSize_; }
    // Where the words are drawn, in the label's own space (empty without words).
    Rect getTextRect() const;
    // How far a label that does not fit its dimensions is set smaller, at most.
    static constexpr float kSmallestFit = 0.6f;
    // Zero dimensions: one line (or as many as the text's line breaks) sized to the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // The font file actually used for the current text (tests, diagnostics).
    const std::string& getUsedFontFile() const { return usedFont_; }

    void visit(Renderer& renderer, const DrawState& parent) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  private:
    Label() = default;
    void refresh();

    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    float shownFontSize_ = 20;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    Texture* texture_ = nullptr;
    Size textSize_;  // of the picture, in points
    std::string usedFont_;
    float renderedScale_ = 0;
};

// A bitmap font: glyph rectangles in one picture (see docs/formats/layout.md).
class BitmapFont : public Ref {
  public:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    // "dir/name.fnt" reads "dir/name.font.json"; cached. Null (and a log line) on failure.
    static BitmapFont* load(const std::string& file);
    // A new font (one reference for the caller, not cached) from the text of a font file named
    // `name`, whose folder holds its picture. Null (and a log line) when it is no font file.
    static BitmapFont* fromText(const std::string& text, const std::string& name);
    ~BitmapFont() override;

    Texture* getTexture() const { return texture_; }
    int getLineHeight() const { return lineHeight_; }
    const Glyph* glyph(char32_t c) const;

  private:
    BitmapFont() = default;
    Texture* texture_ = nullptr;
    int lineHeight_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

// Text drawn from a bitmap font. A missing font shows nothing and logs once.
class LabelBMFont : public Node {
  public:
    static LabelBMFont* create(const std::string& text, const std::string& fontFile,
                               TextHAlignment align = TextHAlignment::Left);
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFntFile(const std::string& fontFile);
    const std::string& getFntFile() const { return fontFile_; }

    void draw(Renderer& renderer, const DrawState& state) override;

  private:
    LabelBMFont() = default;
    void rebuild();

    std::string text_;
    std::string fontFile_;
    TextHAlignment align_ = TextHAlignment::Left;
    BitmapFont* font_ = nullptr;
    Texture* texture_ = nullptr;
};

// UTF-8 to code points; malformed bytes are skipped.
std::u32string decodeUtf8(const std::string& text);

}  // namespace engine
