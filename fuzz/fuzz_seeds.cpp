// Makes the seed corpora of the fuzz targets and the project reader's
// dictionary, at build time: the demo game and the committed test documents
// in every form the targets take them, and a few small pictures of each
// format. Usage: fuzz_seeds DEMO_DIRECTORY TEST_DATA_DIRECTORY OUTPUT_DIRECTORY
#include "common/audio_encoder.h"
#include "common/gltf_writer.h"
#include "data/composed_file.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "data/sprite.h"
#include "data/xml_names.h"
#include "data/xml_writer.h"
#include "graphics/model_scene.h"
#include "graphics/model_scene_stream.h"
#include "harness/project_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// The targets' password and input caps (see the targets).
const char kPassword[] = "fuzz";
constexpr size_t kMaxReaderInput = 8 * 1024;
constexpr size_t kMaxContainerInput = 64 * 1024;
constexpr size_t kMaxPictureInput = 64 * 1024;
constexpr size_t kMaxGameStartInput = 192 * 1024;
constexpr int32_t kGameRecordElement = 116;

TBytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteBytes(const fs::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Stores source as a container entry with the flags would, through the
// player's own writer, and gives the stored bytes.
TBytes StoreWithFlags(const fs::path& source, uint32_t flags, const fs::path& scratch) {
  TFile file;
  uint32_t storedSize = 0;
  if (!file.Create(wxFileName(scratch.string())) ||
      !file.PasteFile(wxFileName(source.string()), kPassword, flags, storedSize) || !file.Close()) {
    return {};
  }
  return ReadBytes(scratch);
}

// Documents of the root, the game record and one table each, cut from a
// document the writer wrote (a '<' there always starts a tag), so that every
// table of a large project is in a seed below the reader target's cap.
std::vector<TBytes> SplitByTable(const TBytes& document) {
  struct TPart {
    size_t begin;
    size_t end;
  };
  std::vector<TPart> parts;
  size_t rootStart = std::string::npos;
  size_t rootEnd = 0;
  int depth = 0;
  size_t partBegin = 0;
  for (size_t i = 0; i < document.size(); ++i) {
    if (document[i] != '<' || i + 1 >= document.size() || document[i + 1] == '?') {
      continue;
    }
    const size_t close = std::find(document.begin() + std::ptrdiff_t(i), document.end(), '>') - document.begin();
    if (close == document.size()) {
      break;
    }
    const bool endTag = document[i + 1] == '/';
    const bool empty = document[close - 1] == '/';
    if (endTag) {
      --depth;
      if (depth == 1) {
        parts.push_back({partBegin, close + 1});
      }
    } else {
      if (depth == 0 && rootStart == std::string::npos) {
        rootStart = i;
        rootEnd = close + 1;
      } else if (depth == 1) {
        partBegin = i;
        if (empty) {
          parts.push_back({i, close + 1});
        }
      }
      if (!empty) {
        ++depth;
      }
    }
    i = close;
  }
  std::vector<TBytes> documents;
  if (rootStart == std::string::npos) {
    return documents;
  }
  auto nameAt = [&document](size_t at) {
    const auto begin = document.begin() + std::ptrdiff_t(at) + 1;
    return std::string(begin,
                       std::find_if(begin, document.end(), [](uint8_t c) { return c == ' ' || c == '>' || c == '/'; }));
  };
  auto append = [&document](TBytes& to, const TPart& piece) {
    to.insert(to.end(), document.begin() + std::ptrdiff_t(piece.begin), document.begin() + std::ptrdiff_t(piece.end));
  };
  const std::string gameRecord = "T" + std::to_string(kGameRecordElement);
  TBytes head(document.begin(), document.begin() + std::ptrdiff_t(rootEnd));
  for (const TPart& piece : parts) {
    if (nameAt(piece.begin) == gameRecord) append(head, piece);
  }
  const std::string tail = "</" + nameAt(rootStart) + ">\n";
  for (const TPart& piece : parts) {
    if (nameAt(piece.begin) != gameRecord) {
      TBytes part = head;
      append(part, piece);
      part.insert(part.end(), tail.begin(), tail.end());
      documents.push_back(std::move(part));
    }
  }
  return documents;
}

// The project reader target's input: a control byte (bit 0 scrambled, bit 1
// chunked, bit 2 savegame, bits 3-4 load kind), then the stored document.
void MakeReaderSeeds(const std::vector<fs::path>& projects, const std::vector<fs::path>& savegames,
                     const fs::path& out) {
  const fs::path scratch = out / "stored.tmp";
  int number = 0;
  auto add = [&](const fs::path& document, uint8_t control) {
    const uint32_t flags =
        ((control & 1) != 0 ? kEntryFlagScrambled : 0) | ((control & 2) != 0 ? kEntryFlagChunked : 0);
    TBytes input{control};
    const TBytes stored = StoreWithFlags(document, flags, scratch);
    input.insert(input.end(), stored.begin(), stored.end());
    if (!stored.empty() && input.size() <= kMaxReaderInput) {
      WriteBytes(out / ("seed" + std::to_string(number++)), input);
    }
  };
  const fs::path part = out / "part.tmp";
  for (const fs::path& project : projects) {
    // Full loads in every storage form, a start load and a start-then-rest load.
    for (uint8_t control : {0x10, 0x11, 0x12, 0x13, 0x00, 0x08}) add(project, control);
    for (const TBytes& document : SplitByTable(ReadBytes(project))) {
      WriteBytes(part, document);
      for (uint8_t control : {0x10, 0x13}) add(part, control);
    }
  }
  fs::remove(part);
  for (const fs::path& savegame : savegames) {
    for (uint8_t control : {0x14, 0x17}) add(savegame, control);
  }
  fs::remove(scratch);
}

// Every element and attribute name the reader knows, and the savegame aliases.
void MakeReaderDictionary(const fs::path& path) {
  TNarravelleGame game;
  std::ofstream out(path, std::ios::trunc);
  for (int id = 1; id <= GetXMLNameCount(); ++id) {
    const char* name = GetXMLNameUTF8(id);
    if (name != nullptr && *name != '\0') {
      out << "\"" << name << "\"\n";
    }
  }
  for (const char* alias : {"TextsSave", "ActionsSave", "AnimationsSave", "TextSave", "ActionSave", "AnimationSave"}) {
    out << "\"" << alias << "\"\n";
  }
  for (const char* token : {"<", "</", "/>", ">", "=\\\"", "\\\" ", "=\\\"T\\\"", "=\\\"F\\\"", "=\\\"-1\\\"",
                            "<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>", "&amp;", "&lt;", "&#x"}) {
    out << "\"" << token << "\"\n";
  }
}

// Containers made with the player's writer: the demo's pictures and project
// text in every entry form, and the demo's packed game. The path codes the
// writer gives go to the path-code seeds.
void MakeContainerSeeds(const fs::path& demo, const std::vector<fs::path>& pictures, const fs::path& out,
                        std::vector<std::string>& pathCodes) {
  const fs::path sample = out / "sample.txt";
  WriteBytes(sample, TBytes(50, 'x'));
  const uint32_t flagSets[][3] = {{0, kEntryFlagCompressed, kEntryFlagScrambled},
                                  {kEntryFlagScrambledStart, kEntryFlagScrambledPNGSize, kEntryFlagChunked},
                                  {kEntryFlagChunked | kEntryFlagScrambled, kEntryFlagCompressed | kEntryFlagScrambled,
                                   kEntryFlagScrambledPNGSize | kEntryFlagScrambled}};
  int number = 0;
  for (const auto& flags : flagSets) {
    TComposedFile container;
    container.Init(-1, kContainerMain, true);
    const fs::path sources[] = {sample, pictures.empty() ? sample : pictures.front(), demo / "demo.ned"};
    for (size_t i = 0; i < 3; ++i) {
      wxFileName code;
      if (container.AddFile(wxFileName(sources[i].string()), code, flags[i], false)) {
        pathCodes.push_back(code.GetFullPath().ToStdString());
      }
    }
    const fs::path seed = out / ("seed" + std::to_string(number++) + ".nar");
    container.Write(wxFileName(seed.string()), kPassword);
  }
  fs::remove(sample);
  const TBytes packed = ReadBytes(demo / "demo.nar");
  if (!packed.empty() && packed.size() <= kMaxContainerInput) {
    WriteBytes(out / "demo.nar", packed);
  }
}

void MakePathCodeSeeds(const std::vector<std::string>& fromContainers, const fs::path& out) {
  std::vector<std::string> codes = fromContainers;
  for (const char kind : std::string("qscmgio")) {
    codes.push_back(std::string("pictures/lamp.png#") + kind + "#-01#00000#");
    codes.push_back(std::string("game.qs#") + kind + "#002#00001#");
  }
  codes.push_back("video.qv#m#000#00000#");
  codes.push_back("save.xml#g#-01#00001#");
  int number = 0;
  for (const std::string& code : codes) {
    WriteBytes(out / ("seed" + std::to_string(number++)), TBytes(code.begin(), code.end()));
  }
}

// A small RGB gradient, as the JPEG, GIF and PCX seeds show it.
constexpr int kSide = 8;
uint8_t Shade(int x, int y, int channel) { return uint8_t((x * 32 + y * 16 + channel * 80) & 0xFF); }

TBytes MakeJPEG(bool grey, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(kSide) * info.input_components);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      for (int c = 0; c < info.input_components; ++c) row[size_t(x * info.input_components + c)] = Shade(x, y, c);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  TBytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

int AppendGIF(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<TBytes*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

TBytes MakeGIF(bool transparent, bool interlaced) {
  TBytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendGIF, &error);
  if (gif == nullptr) {
    return {};
  }
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(gif, kSide, kSide, 2, 0, map);
  if (transparent) {
    GraphicsControlBlock control{};
    control.TransparentColor = 0;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
  }
  EGifPutImageDesc(gif, 0, 0, kSide, kSide, interlaced, nullptr);
  for (int y = 0; y < kSide; ++y) {
    GifPixelType line[kSide];
    for (int x = 0; x < kSide; ++x) line[x] = GifPixelType((x + y) % 4);
    EGifPutLine(gif, line, kSide);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

void PutLE16(TBytes& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

// Run-length lines: one plane with a 256-colour palette at the end, or three.
TBytes MakePCX(bool palette) {
  TBytes bytes(128, 0);
  bytes[0] = 10;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 8;
  PutLE16(bytes, 8, kSide - 1);
  PutLE16(bytes, 10, kSide - 1);
  bytes[65] = palette ? 1 : 3;
  PutLE16(bytes, 66, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int plane = 0; plane < (palette ? 1 : 3); ++plane) {
      // A run of four, then single values (0xC0 and above need a run of one).
      bytes.push_back(0xC4);
      bytes.push_back(Shade(0, y, plane));
      for (int x = 4; x < kSide; ++x) {
        const uint8_t value = Shade(x, y, plane);
        if (value >= 0xC0) bytes.push_back(0xC1);
        bytes.push_back(value);
      }
    }
  }
  if (palette) {
    bytes.push_back(12);
    for (int i = 0; i < 256 * 3; ++i) bytes.push_back(uint8_t(i));
  }
  return bytes;
}

void MakePictureSeeds(const std::vector<fs::path>& pictures, const fs::path& out) {
  fs::create_directories(out / "png_fuzz");
  int number = 0;
  for (const fs::path& picture : pictures) {
    const TBytes bytes = ReadBytes(picture);
    if (bytes.size() <= kMaxPictureInput && number < 8) {
      WriteBytes(out / "png_fuzz" / ("seed" + std::to_string(number++) + ".png"), bytes);
    }
  }
  fs::create_directories(out / "jpeg_fuzz");
  WriteBytes(out / "jpeg_fuzz" / "rgb.jpg", MakeJPEG(false, false));
  WriteBytes(out / "jpeg_fuzz" / "grey.jpg", MakeJPEG(true, false));
  WriteBytes(out / "jpeg_fuzz" / "progressive.jpg", MakeJPEG(false, true));
  fs::create_directories(out / "gif_fuzz");
  WriteBytes(out / "gif_fuzz" / "plain.gif", MakeGIF(false, false));
  WriteBytes(out / "gif_fuzz" / "transparent.gif", MakeGIF(true, false));
  WriteBytes(out / "gif_fuzz" / "interlaced.gif", MakeGIF(false, true));
  fs::create_directories(out / "pcx_fuzz");
  WriteBytes(out / "pcx_fuzz" / "palette.pcx", MakePCX(true));
  WriteBytes(out / "pcx_fuzz" / "rgb.pcx", MakePCX(false));
}

// A small game for the game-start target, under its input cap: two scenes
// (the first with a background and an object the character starts at), a
// character, a bitmap font for the action text, a loading screen with a bar,
// a key action and a start action. Packed (control byte 0), its pictures are
// entries of the container before the project, named by their path codes;
// plain (control byte 1), by their file names beside the game.
// Runs in the scratch directory, so that the entries keep the pictures'
// plain names in their path codes.
TBytes MakeStartGame(const fs::path& scratch, bool packed) {
  TNarravelleGame game;
  game.InitNewProject();
  TProjectBuilder build(game, scratch.string());
  TComposedFile container;
  container.Init(-1, kContainerMain, true);
  const auto picture = [&](const char* name, int32_t width, int32_t height, uint32_t colour) {
    build.Picture(name, width, height, colour);
    wxFileName code(wxString(name) + ".png");
    if (packed) {
      container.AddFile(wxFileName(code), code, kEntryFlagScrambledPNGSize, false);
    }
    return TSprite(code);
  };
  TNarravelleObject record = build.GameRecord();
  record.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
  TNarravelleObject hall = build.Scene("Hall");
  hall.SetSprite(kSceneFieldBackground, picture("hall", 32, 20, 0x808080), kSetModeQuiet);
  build.Scene("Yard");
  TNarravelleObject door = build.Object(hall, "Door");
  door.SetPoint(kObjectFieldPosition, TPoint(10, 15), kSetModeQuiet);
  TNarravelleObject wanderer = build.Character("Wanderer");
  wanderer.SetLink(kCharacterFieldStartObject, door, false);
  record.SetLink(kGameFieldFirstCharacter, wanderer, false);
  record.SetLink(kGameFieldStartScene, hall, false);
  TNarravelleObject font = build.Font("Small");
  font.SetString(kFontFieldAlphabet, "ab", kSetModeQuiet);
  font.SetRectList(kFontFieldRects, {TRect(0, 0, 4, 6), TRect(5, 0, 4, 6)}, kSetModeQuiet);
  font.SetSprite(kFontFieldPicture, picture("small", 9, 6, 0xFFFFFF), kSetModeQuiet);
  record.SetLink(kGameFieldActionTextFont, font, false);
  TNarravelleObject loading = record.GetLinkedObject(kGameFieldLoading);
  loading.SetSprite(kLoadingFieldBackground, picture("loading", 32, 20, 0x603020), kSetModeQuiet);
  TSprite bar = picture("bar", 20, 2, 0x40B0FF);
  bar.SetPosition(TPoint(6, 16));
  loading.SetSprite(kLoadingFieldBar, bar, kSetModeQuiet);
  build.Part(build.Action(record, "Skip", 32), 107);
  const TNarravelleObject start = build.Action(record, "Start");
  build.Part(start, 20);
  build.SetStartAction(start);
  TXMLStringWriter writer;
  if (!game.Save(false, writer, nullptr) || !writer.Finish()) {
    return {};
  }
  const TMemoryBuffer& document = writer.GetBuffer();
  TBytes bytes{packed ? uint8_t(0) : uint8_t(1)};
  if (!packed) {
    bytes.insert(bytes.end(), document.GetData(), document.GetData() + document.GetLength());
    return bytes;
  }
  const fs::path project = scratch / "game.ned";
  const fs::path packedGame = scratch / "game.nar";
  wxFileName code;
  if (!WriteBytes(project, TBytes(document.GetData(), document.GetData() + document.GetLength())) ||
      !container.AddFile(wxFileName(project.string()), code, kEntryFlagChunked | kEntryFlagScrambled, false) ||
      !container.Write(wxFileName(packedGame.string()), kDefaultPackedGamePassword)) {
    return {};
  }
  const TBytes file = ReadBytes(packedGame);
  bytes.insert(bytes.end(), file.begin(), file.end());
  return bytes;
}

void MakeGameStartSeeds(const fs::path& directory) {
  const fs::path out = fs::absolute(directory);
  const fs::path scratch = fs::absolute(out / "scratch");
  fs::create_directories(scratch);
  const fs::path previous = fs::current_path();
  fs::current_path(scratch);
  for (const bool packed : {true, false}) {
    const TBytes seed = MakeStartGame(scratch, packed);
    if (seed.size() > 1 && seed.size() <= kMaxGameStartInput) {
      WriteBytes(out / (packed ? "small.nar" : "small.ned"), seed);
    } else {
      std::fprintf(stderr, "fuzz_seeds: the small %s game does not fit the game-start target\n",
                   packed ? "packed" : "plain");
    }
  }
  fs::current_path(previous);
  fs::remove_all(scratch);
}

// Fonts of one glyph rectangle, one with the widest negative maximum line
// width, which the target also uses as a drawing position and its negative.
void MakeFontSeeds(const fs::path& out) {
  const auto font = [](uint32_t maxWidth) {
    TBytes bytes{1};
    for (const uint32_t value : {0u, 0u, 8u, 12u, 1u, 2u, 4u, maxWidth}) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
    }
    bytes.push_back(1);
    const std::string texts = std::string("a") + '\0' + "aa-1" + '\0' + "a aa aaa";
    bytes.insert(bytes.end(), texts.begin(), texts.end());
    return bytes;
  };
  WriteBytes(out / "narrow", font(20));
  WriteBytes(out / "lowest_width", font(0x80000000u));
}

// config.ini as players and game folders write it: plain, with a byte-order
// mark and CR LF ends, and with quoted and out-of-range values.
void MakeConfigSeeds(const fs::path& out) {
  const std::string plain =
      "Language = English\nFile = demo.nar\nMusicVolume = 80\nSoundVolume = 70\nSpeechVolume = 100\n"
      "Fullscreen = No\nIntro = Yes\nResolution = 1280x720\nUseTextureForWidescreen = Yes\n"
      "UseTextureCompression = Auto\nTextureCompressionQuality = High\nMaxColorDepth = 16\nLogLevel = Debug\n";
  const std::string windows =
      "\xEF\xBB\xBFLanguage = Deutsch\r\nFile = \"My Game\\Game.nar\"\r\nResolution = Desktop\r\n"
      "LogLevel = Warnings\r\n";
  const std::string odd = "musicvolume=250\rSOUNDVOLUME = -5\r\tFile=\"unterminated\rResolution = 0x0\r=\rKey\r";
  for (const auto& [name, text] : {std::pair{"plain.ini", &plain}, {"windows.ini", &windows}, {"odd.ini", &odd}}) {
    WriteBytes(out / name, TBytes(text->begin(), text->end()));
  }
}

// A tenth of a second of sound in each format the decoder reads.
void MakeAudioSeeds(const fs::path& out) {
  constexpr int32_t kRate = 8000;
  const std::vector<int16_t> samples = MakeSineSamples(440.0, 0.1, kRate, 0.5);
  WriteBytes(out / "tone.wav", EncodeSound(samples, kRate, TEncodedSoundFormat::eWav));
  WriteBytes(out / "tone.ogg", EncodeSound(samples, kRate, TEncodedSoundFormat::eOggVorbis));
  WriteBytes(out / "tone.mp3", EncodeSound(samples, kRate, TEncodedSoundFormat::eMp3));
  WriteBytes(out / "tone.mod", MakeTrackerModule(1));
}

// glTF models behind the control byte 0 (the "gltf" hint): the demo figure,
// a plain box and a skinned, animated box.
void MakeModelSeeds(const fs::path& demo, const fs::path& out) {
  const auto withHint = [](const std::string& text) {
    TBytes bytes{0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  const TBytes figure = ReadBytes(demo / "models" / "figure.gltf");
  TBytes seed{0};
  seed.insert(seed.end(), figure.begin(), figure.end());
  WriteBytes(out / "figure.gltf", seed);
  TGltfModel box;
  box.boxes.emplace_back();
  WriteBytes(out / "box.gltf", withHint(WriteGltf(box)));
  box.skeleton = true;
  box.animation = true;
  WriteBytes(out / "skinned.gltf", withHint(WriteGltf(box)));
}

// The scene streams an import process hands back for the model seeds (those
// within the target's 64 KiB).
void MakeModelStreamSeeds(const fs::path& models, const fs::path& out) {
  for (const char* name : {"figure.gltf", "box.gltf", "skinned.gltf"}) {
    const TBytes seed = ReadBytes(models / name);
    const aiScene* scene = ImportModelMemoryInProcess(seed.data() + 1, seed.size() - 1, "gltf");
    if (scene == nullptr) {
      continue;
    }
    TBytes stream;
    WriteModelSceneStream(*scene, [&stream](const uint8_t* data, size_t size) {
      stream.insert(stream.end(), data, data + size);
      return true;
    });
    ReleaseModelScene(scene);
    if (stream.size() <= 64 * 1024) {
      WriteBytes(out / (std::string(name) + ".stream"), stream);
    }
  }
}

// Script text of the kinds games define: functions, tables, errors and the
// objects of the project.
void MakeScriptSeeds(const fs::path& out) {
  const char* const scripts[][2] = {
      {"functions.lua",
       "function describe(name)\n  local t = {name = name, count = 0}\n  for i = 1, 3 do t.count = t.count + i end\n"
       "  return string.format('%s: %d', t.name, t.count)\nend\nprint(describe('Lamp'))\n"},
      {"tables.lua",
       "local ok, message = pcall(function() error({code = 1}) end)\nlocal words = {}\n"
       "for word in string.gmatch('look at the lamp', '%a+') do table.insert(words, word:upper()) end\n"
       "print(ok, type(message), table.concat(words, ' '), #words)\n"},
      {"game.lua", "local g = game\nprint(g:getId(), g:isEmpty(), tostring(g), emptyObject:isEmpty())\n"},
      {"commands.lua",
       "local door = getObject('Scenes[Hall].T136[Door]')\nlocal start = getTime()\n"
       "print(door:getName(), getObject('Scenes[Nope]', false):isEmpty(), getTime({flags = true, reset = true}) - "
       "start)\n"
       "print(pcall(probe, 1.5, true, 2, 3.5, {x = 1, y = 2}, {x = 1, y = 2, width = 3, height = 4}, 'text',\n"
       "  {path = 'a.png'}, door, {1, 2}, {1.5}, {{x = 1, y = 2}}, {}, {'a'}, {{path = 'b.png'}}, {door}, {3},\n"
       "  {flags = true, v = {1, 2}, o = 'Game', l = {4}, s = {{path = 'c.png'}}}))\n"},
  };
  for (const auto& [name, text] : scripts) {
    WriteBytes(out / name, TBytes(text, text + std::char_traits<char>::length(text)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer initializer;
  if (argc != 4 || !initializer.IsOk()) {
    std::fputs("Usage: fuzz_seeds DEMO_DIRECTORY TEST_DATA_DIRECTORY OUTPUT_DIRECTORY\n", stderr);
    return 2;
  }
  wxLog::EnableLogging(false);
  const fs::path demo = argv[1];
  const fs::path testData = argv[2];
  const fs::path out = argv[3];
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(demo / "pictures")) pictures.push_back(entry.path());
  std::sort(pictures.begin(), pictures.end());

  for (const char* target :
       {"project_file_reader_fuzz", "composed_file_fuzz", "path_code_fuzz", "config_file_fuzz", "audio_decoder_fuzz",
        "script_fuzz", "model_import_fuzz", "model_scene_stream_fuzz", "font_fuzz"}) {
    fs::create_directories(out / target);
  }
  MakeReaderSeeds({demo / "demo.ned", testData / "test_container_project.ned"},
                  {testData / "test_container_savegame.xml"}, out / "project_file_reader_fuzz");
  MakeReaderDictionary(out / "project_file_reader_fuzz.dict");
  std::vector<std::string> pathCodes;
  MakeContainerSeeds(demo, pictures, out / "composed_file_fuzz", pathCodes);
  MakePathCodeSeeds(pathCodes, out / "path_code_fuzz");
  MakePictureSeeds(pictures, out);
  MakeGameStartSeeds(out / "game_start_fuzz");
  MakeConfigSeeds(out / "config_file_fuzz");
  MakeFontSeeds(out / "font_fuzz");
  MakeAudioSeeds(out / "audio_decoder_fuzz");
  MakeScriptSeeds(out / "script_fuzz");
  MakeModelSeeds(demo, out / "model_import_fuzz");
  MakeModelStreamSeeds(out / "model_import_fuzz", out / "model_scene_stream_fuzz");
  return 0;
}
