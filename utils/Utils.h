#pragma once
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/RoutineState.h"
#include "engine/Color.h"
#include "utils/Color32.h"
#include "utils/NumberFormat.h"
#include "utils/TextureFormat.h"
#include "utils/UtilsAction.h"

namespace zv {

class Asset;
class Image;
class SdlCanvas;
class Texture;
class World;

// General helpers any code may call without owning a component. Static members only.
class Utils {
 public:
  Utils() = default;

  using Action = UtilsAction;
  // Receives the interval's number.
  using IntervalAction = std::function<void(std::int32_t)>;

  // ---- Deferred and repeating calls -------------------------------------------------------------
  // Routines run on the launcher when one is given and alive, else on the hidden carrier object
  // "CoRoutineCaller", which survives scene loads.

  // The carrier; reads empty once its object is destroyed. Set it to a component of your own to
  // have getCaller() return that one while it lives.
  static Ref<Component> invoker;
  // The world in which getCaller() finds or creates the carrier. Forgotten when that world ends.
  static void setWorld(World& world);
  // std::logic_error when there is neither a live invoker nor a world.
  static Component& getCaller();

  static RoutineHandle StartCoroutine(Routine routine, Ref<Component> launcher = {});
  // Calls action once, delay seconds later (never inside this call).
  static void CallDelayCoroutine(Action action, float delay, Ref<Component> launcher = {});
  // Calls action after `frame` frame ends: 1 is the end of the current frame; 0 or less, at once.
  static void CallWaitFrameCoroutine(Action action, std::int32_t frame = 1, Ref<Component> launcher = {});
  // Calls action at once and then every intervalSeconds until StopIntervalCoroutine(number).
  // Numbers start at 1 and are never reused in a run. The action may be empty (a bare timer).
  static std::int32_t CallIntervalCoroutine(IntervalAction action, float intervalSeconds, Ref<Component> launcher = {});
  // The interval sees the request at its next step; unknown numbers are ignored.
  static void StopIntervalCoroutine(std::int32_t num);
  // The running flag of an interval that has started and not yet seen its stop; none otherwise.
  static std::optional<bool> intervalState(std::int32_t num);

  // ---- Back-button stack ------------------------------------------------------------------------
  // Pushes action unless the top already calls the same method. With substitution the top entry is
  // taken off first and returned (std::logic_error on an empty stack).
  static Action AddNativeBackButtonOp(Action action, bool substitution = false);
  // std::logic_error on an empty stack.
  static Action RemoveLastNativeBackButtonOp();
  static void RemoveAllNativeBackButtonOp();
  static bool isBackButtonEmpty();
  // One press of the back button: runs and removes the latest action unless blocked.
  static void onNativeBackButton();
  // While blocked, a press only logs.
  static void setBackButtonBlocked(bool blocked);
  static bool isBackButtonBlocked();

  // ---- Image download and disk cache ----------------------------------------------------------
  // Downloaded pictures are kept under persistentDataPath()/imgcache as "c_" + md5 of the address
  // without its query + the address's extension, encoded as PNG, with a ".ipmeta" file holding the
  // query text the picture was fetched with; a differing query downloads again.

  using Bytes = std::vector<std::uint8_t>;
  // Gets the picture, or null when none could be had.
  using CompletionHandler = std::function<void(std::shared_ptr<Texture>)>;

  // Joins the parts of cache paths.
  static std::string separator;
  // The video service whose links GetThumbUrlFromYoutubeUrl reads: a deployment setting.
  struct VideoHosts {
    std::string shortLink = "youtu.be";
    std::string main = "youtube.com";
    std::string thumbnails = "img.youtube.com";
  };
  static const VideoHosts& videoHosts();
  static void setVideoHosts(VideoHosts hosts);

  // The app's persistent data folder: the companion app's user data folder unless set.
  static std::string persistentDataPath();
  static void setPersistentDataPath(std::optional<std::string> path);

  // Shows the picture at imageURI in the image, later; when none can be had, the packaged picture
  // "Textures/QuestionImages/" + imageURI. Nothing happens once the image has been destroyed.
  static void LoadImage(Ref<Image> destinationImage, std::string imageURI, Action OnLoaded = {});
  // A cached picture reaches the handler at once, a downloaded one when its download completes.
  static void fetchCachedImageFromUrl(std::string url, CompletionHandler completionHandler, std::int32_t width = 50,
                                      std::int32_t height = 50);
  // The download routine, not started. It hands over the picture (null on a failed request or a
  // GIF), then caches it at filename (when given) with cacheMeta in its meta file.
  static Routine fetchImageFromUrl(std::string url, CompletionHandler completionHandler, std::string filename = "",
                                   std::string cacheMeta = "");
  // 32 lower-case hexadecimal digits.
  static std::string md5(std::string_view input);
  // None when there is no such file; std::system_error when it cannot be opened.
  static std::optional<Bytes> ReadAllBytes(const std::string& filePath);
  // Replaces the file, creating its folder; none only logs a warning. std::system_error on failure.
  static void WriteAllBytes(const std::string& filePath, const std::optional<Bytes>& b);
  // The thumbnail address of a video link, or none when url is not exactly such a link.
  static std::optional<std::string> GetThumbUrlFromYoutubeUrl(std::string_view url);

  // ---- Colour, scene and asset helpers --------------------------------------------------------

  enum class Compression : std::int32_t { none = 0, low = 1, high = 2 };

  // Opaque white, for callers.
  static Color fullColor;

  // Bits 16-23 red, 8-15 green, 0-7 blue; the top byte is ignored.
  static Color HexToColor(std::int32_t pColor, float alpha = 1.0f);
  // Up to 8 hexadecimal digits and nothing else (no "#", "0x", sign or blanks); std::invalid_argument
  // otherwise.
  static Color HexToColor(std::string_view s);
  // "RRGGBB", upper case, without alpha.
  static std::string ColorToHex(Color32 color);
  // Channels divided (darken) or multiplied (brighten) by factor, unclamped; alpha -1 keeps c's.
  static Color darkenColor(Color c, float factor, float alpha = -1.0f);
  static Color brightenColor(Color c, float factor, float alpha = -1.0f);

  // go and everything below it, inactive objects too. An unknown name is std::invalid_argument, a
  // number outside 0..31 std::out_of_range; nothing changes then.
  static void SetLayerRecursively(Object& go, std::string_view layer);
  static void SetLayerRecursively(Object& go, std::int32_t layerNumber);
  // The parent has no children at once; they are destroyed at the end of the frame.
  static void DestroyImmediateAllChildren(Object& parent);
  // The first live T on t's object or its ancestors, nearest first.
  template <class T>
  static T* GetComponentInParent(const Object& t) {
    return t.getComponentInParent<T>();
  }
  template <class T>
  static T* GetComponentInParent(const Component& t) {
    return t.object().getComponentInParent<T>();
  }
  // A texture as large as the render target holding what was drawn into it.
  static std::shared_ptr<Texture> renderTextureTo2D(Compression compress, const SdlCanvas& from,
                                                    TextureFormat format2D = TextureFormat::ARGB32, bool mipmap = true,
                                                    bool linear = false);
  // Unloads, over the coming frames, every asset nothing refers to, logging the progress every
  // 0.25 s until it is done.
  static void UnloadUnusedAssets();
  // Logs and unloads one asset of the store; none only logs. A scene object is logged and refused
  // (std::invalid_argument): scene objects are destroyed, not unloaded.
  static void UnloadAsset(const std::shared_ptr<Asset>& obj);
  static void UnloadAsset(Ref<Object> obj);
  static void UnloadAsset(std::nullptr_t);

  // ---- Formatting and conversions ---------------------------------------------------------------
  // Texts here are UTF-16 (see utils/Utf16.h to convert). Functions that read numbers throw
  // std::invalid_argument for a malformed text and std::out_of_range for a value that does not fit.

  // A local wall-clock date and time.
  using DateTime = std::chrono::local_time<std::chrono::microseconds>;

  // Parses GetFloat(text); its thousands separator is "." too, so the first "." is the decimal
  // point and a second one makes the text invalid.
  static NumberFormat floatSeparator;
  static constexpr char16_t Euro = u'\u20AC';

  // The culture by its locale name ("it_IT", "en-US"): its formats and its calendar.
  // std::invalid_argument for a name no culture has.
  static void setCultureInfo(std::string_view localeName);
  // Week of the year in the culture's calendar: weeks start on Monday, week 1 is the first with at
  // least four days in the year, and the last days of December stay in the old year's last week.
  static std::int32_t GetWeekNumber(DateTime dtPassed);

  static float GetFloat(std::u16string_view s);
  static float GetFloat(const std::u16string& s) { return GetFloat(std::u16string_view(s)); }
  // std::invalid_argument for a null pointer.
  static float GetFloat(const char16_t* s);
  // Rounded to the nearest float; a finite value beyond the float range is std::out_of_range.
  static float GetFloat(double s);
  // A value of any kind: empty (or a null text pointer) gives 0, a bool 1 or 0, a number is rounded,
  // a text (UTF-16 or UTF-8) is read with the invariant format; anything else is std::invalid_argument.
  static float GetFloat(const std::any& s);

  // First character upper-cased by the current culture's rules; none or empty gives "".
  static std::u16string UCFirst(const std::optional<std::u16string>& s);
  // The first maxLength characters followed by fillWith, when txt is longer than maxLength.
  static std::optional<std::u16string> formatTextMaxLenght(const std::optional<std::u16string>& txt,
                                                           std::int32_t maxLength,
                                                           std::u16string_view fillWith = u"...");
  // The two largest non-zero units of a duration ("1d 1h", "1h 0s", "59s"); seconds always count.
  static std::u16string formatTimeSeconds(std::int32_t time);
  static std::u16string formatTimeSeconds(float time);
  // "m:ss" with unlimited minutes ("60:00", "-1:55").
  static std::u16string FormatMinutesAndSeconds(std::int32_t secs);
  static std::u16string FormatMinutesAndSeconds(float time);

  // A price with digit groups, in cultureInfo (or the current culture while none is set): whole
  // amounts without decimals, others with the culture's decimals after rounding to d places.
  static std::u16string formatCurrency(std::int32_t c, std::int32_t d, bool showFree = false);
  static std::u16string formatCurrency(double c, std::int32_t decimalLength = 0, bool showFree = false);
  // The ASCII digits of a formatted price, nothing else.
  static std::u16string CheckZeroFormatCurrency(std::u16string_view formattedPrice);
  static float getPercUnit(float val1, float val2) { return val1 / val2; }

  // Seconds from 1 January 1970 00:00 UTC, taken as local wall-clock times, to dateTime.
  static double DateTimeToUnixTimestamp(DateTime dateTime);
  static std::int64_t getTimestamp();

  // A fixed 32-bit hash of the text, as decimal text; the same in every run.
  static std::u16string hash(std::u16string_view input);
  static std::u16string hexEncrypt(std::int32_t value, std::int32_t constant);
  static std::u16string hexDecrypt(std::u16string_view hexValue, std::int32_t constant);
  // The UTF-16 code units, low byte first.
  static std::vector<std::uint8_t> GetBytes(std::u16string_view str);
  static std::u16string GetString(const std::vector<std::uint8_t>& bytes);

 private:
  static Routine _DelayCall(Action act, float delay);
  static Routine _WaitFrameCall(Action act, std::int32_t frame);
  static Routine _IntervalCall(std::int32_t num, IntervalAction act, float intervalSeconds);
  static Component& launcherOrCaller(const Ref<Component>& launcher);
  // The world of the carrier: the invoker's, else the one given to setWorld.
  static World& utilsWorld();
  static bool _CheckCacheMeta(const std::string& fmeta, std::string_view cacheCheck);
  // The rest of the state (intervals, the back-button stack, the culture) lives in the source
  // file that uses it.
};

}  // namespace zv
