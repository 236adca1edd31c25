/*
 * Builds the two scripts the host injects into the page, filling the `__NAME__` markers in each
 * template with replace_all. The bridge script captures the built-ins it uses as it loads, then
 * defines window.hostBridge and window.hostInternals. Each call becomes JSON text holding the
 * operation, the token and the arguments, posted to the lumoraBridge handler. The page's promise
 * settles from the host's object reply: ok true resolves with value, otherwise it rejects with the
 * error text. One event:next call is kept open in a loop, and its answers are fanned out to
 * listeners stored per event name; hostInternals refuses event:next so only that loop can issue
 * it. The drag script watches presses on elements with the drag-region attribute and asks the
 * host, through hostInternals, to start dragging or toggle maximise.
 */
#include "bridge/scripts.hpp"

#include <nlohmann/json.hpp>

namespace lumora::bridge {

namespace {

// Calls travel as JSON text through a script message handler that answers
// each message (a promise the host settles). Everything the bridge relies on
// is taken before any page script runs, and the token only ever meets
// primitive string concatenation, so a page that swaps a built-in cannot
// watch the token go by or hand the bridge an answer of its own.
constexpr const char* kBridgeTemplate = R"JS((function () {
  "use strict";
  if (window.hostBridge) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.lumoraBridge;
  if (!channel) return;
  var TOKEN = __TOKEN__;
  var VERSION = __VERSION__;
  var post = channel.postMessage;
  var apply = Reflect.apply;
  var stringify = JSON.stringify;
  var then = Promise.prototype.then;
  var PromiseCtor = Promise;
  var freeze = Object.freeze;
  var defineProperty = Object.defineProperty;
  var MapCtor = Map;
  var mapGet = Map.prototype.get;
  var mapSet = Map.prototype.set;
  var mapDelete = Map.prototype.delete;
  var mapValues = Map.prototype.values;
  var arrayFrom = Array.from;
  var forEach = Array.prototype.forEach;
  var logError = console.error;

  function failure(err) {
    return typeof err === "string" ? err : String(err && err.message ? err.message : err);
  }

  function rejected(message) {
    return new PromiseCtor(function (resolve, reject) { reject(message); });
  }

  function call(operation, args) {
    return new PromiseCtor(function (resolve, reject) {
      var text;
      try {
        var argsText = args === undefined ? "{}" : stringify(args);
        text = '{"operation":' + stringify(String(operation)) + ',"token":"' + TOKEN +
          '","args":' + (argsText === undefined ? "{}" : argsText) + "}";
      } catch (err) {
        reject("调用参数无法发送: " + failure(err));
        return;
      }
      var answered;
      try {
        answered = apply(post, channel, [text]);
      } catch (err) {
        reject(failure(err));
        return;
      }
      apply(then, answered, [function (answer) {
        if (answer === null || typeof answer !== "object") reject("宿主未应答");
        else if (answer.ok === true) resolve(answer.value);
        else reject(typeof answer.error === "string" ? answer.error : "宿主未应答");
      }, function (err) { reject(failure(err)); }]);
    });
  }

  var listeners = new MapCtor();
  var nextListener = 1;

  function deliver(event, payload) {
    var set = apply(mapGet, listeners, [event]);
    if (!set) return;
    apply(forEach, arrayFrom(apply(mapValues, set, [])), [function (handler) {
      try { handler({ event: event, payload: payload }); } catch (err) { apply(logError, console, [err]); }
    }]);
  }

  // One wait stays open for the host's events; each answer carries those that came since.
  function waitForHostEvents() {
    apply(then, call("event:next", {}), [function (events) {
      for (var i = 0; events && i < events.length; i++) deliver(events[i].event, events[i].payload);
      waitForHostEvents();
    }, function () {}]);
  }

  function listen(event, handler) {
    if (typeof event !== "string" || typeof handler !== "function") {
      return rejected("event.listen 需要事件名称和处理函数");
    }
    var id = nextListener++;
    if (!apply(mapGet, listeners, [event])) apply(mapSet, listeners, [event, new MapCtor()]);
    apply(mapSet, apply(mapGet, listeners, [event]), [id, handler]);
    return apply(then, call("event:listen", { event: event }), [function () {
      return function unlisten() {
        var set = apply(mapGet, listeners, [event]);
        if (set && apply(mapDelete, set, [id])) {
          apply(then, call("event:unlisten", { event: event }), [undefined, function () {}]);
        }
      };
    }]);
  }

  // A page's own events go to its own listeners once the host has agreed to
  // the name; names the host sends itself are refused there.
  function emit(operation, event, payload) {
    if (typeof event !== "string") return rejected("事件名称无效");
    return apply(then, call(operation, { event: event }), [function () {
      deliver(event, payload === undefined ? null : payload);
      return null;
    }]);
  }

  function snake(name) {
    return name.replace(/[A-Z]/g, function (c) { return "_" + c.toLowerCase(); });
  }

  var WINDOW_METHODS = ["startDragging", "toggleMaximize", "internalToggleMaximize", "maximize",
    "unmaximize", "minimize", "close", "isMaximized", "isMinimized", "isFullscreen", "isFocused",
    "isDecorated", "isResizable", "isMaximizable", "isMinimizable", "isClosable", "isVisible",
    "isEnabled", "isAlwaysOnTop", "scaleFactor", "innerSize", "outerSize", "innerPosition",
    "outerPosition", "title", "theme", "currentMonitor", "primaryMonitor", "availableMonitors",
    "cursorPosition"];

  function makeWindowHandle() {
    var handle = { label: "main" };
    WINDOW_METHODS.forEach(function (m) {
      var operation = "window:" + snake(m);
      handle[m] = function () { return call(operation, {}); };
    });
    handle.listen = listen;
    handle.emit = function (event, payload) { return emit("event:emit", event, payload); };
    return freeze(handle);
  }
  var currentWindow = makeWindowHandle();

  var bridge = {
    core: {
      invoke: function (command, args) {
        if (typeof command !== "string") return rejected("命令名称无效");
        return call("command:" + command, args);
      }
    },
    event: {
      listen: listen,
      emit: function (event, payload) { return emit("event:emit", event, payload); },
      emitTo: function (target, event, payload) { return emit("event:emit_to", event, payload); }
    },
    app: {
      getVersion: function () { return call("app:version", {}); },
      getName: function () { return call("app:name", {}); },
      getIdentifier: function () { return call("app:identifier", {}); },
      getBundleType: function () { return call("app:bundle_type", {}); },
      getShellVersion: function () { return call("app:shell_version", {}); }
    },
    window: { getCurrentWindow: function () { return currentWindow; } },
    webviewWindow: { getCurrentWebviewWindow: function () { return currentWindow; } }
  };

  var internals = {
    version: VERSION,
    invoke: function (operation, args) {
      if (operation === "event:next") return rejected("调用被拒绝:该操作未获授权");
      return call(operation, args);
    }
  };

  function deepFreeze(o) {
    Object.values(o).forEach(function (v) { if (v && typeof v === "object") deepFreeze(v); });
    return freeze(o);
  }
  defineProperty(window, "hostBridge", { value: deepFreeze(bridge), enumerable: false });
  defineProperty(window, "hostInternals", { value: freeze(internals), enumerable: false });
  waitForHostEvents();
})();)JS";

// Its one marker becomes the literal true or false. A press with click count 2 either toggles
// maximise at once or, with the flag true, only arms the toggle; the mouseup must then land on a
// region at exactly the same client coordinates, so a release one pixel away does nothing. Any
// other count, 1 or 3, asks the host to start dragging. Both listeners use the capture phase, so
// page handlers that stop propagation still let them run. Host calls are fire-and-forget:
// rejections are swallowed, and nothing is sent while hostInternals is undefined.
constexpr const char* kDragTemplate = R"JS((function () {
  "use strict";
  var RELEASE_AT_PRESS_POINT = __RELEASE_AT_PRESS_POINT__;
  var ATTR = "data-window-drag-region";
  var pressX = 0, pressY = 0, armedToggle = false;

  function isRegion(el) {
    if (!el || el.nodeType !== 1 || !el.hasAttribute(ATTR)) return false;
    var v = el.getAttribute(ATTR);
    return v === "" || v === "true";
  }
  function host(op) {
    var internals = window.hostInternals;
    if (internals) internals.invoke("window:" + op, {}).catch(function () {});
  }

  // Only a press directly on a region element counts: a press on one of its
  // children (a button, a link, a field) never moves the window, unless that
  // child carries the attribute itself.
  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0 || !isRegion(e.target)) return;
    if (e.detail === 2) {
      if (RELEASE_AT_PRESS_POINT) {
        armedToggle = true;
        pressX = e.clientX;
        pressY = e.clientY;
      } else {
        host("internal_toggle_maximize");
      }
      return;
    }
    armedToggle = false;
    host("start_dragging");
  }, true);

  document.addEventListener("mouseup", function (e) {
    if (!armedToggle || e.button !== 0) return;
    armedToggle = false;
    if (isRegion(e.target) && e.clientX === pressX && e.clientY === pressY) {
      host("internal_toggle_maximize");
    }
  }, true);
})();)JS";

// Replaces every occurrence of marker in text with value and returns the result; text is taken by
// value so the caller's template is untouched.
std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
    // The next search starts just past the inserted value, so a value that itself contains the
    // marker is not expanded again. For example, replacing X with aXb in "X-X" gives "aXb-aXb".
    for (auto pos = text.find(marker); pos != std::string::npos;
         pos = text.find(marker, pos + value.size())) {
        text.replace(pos, marker.size(), value);
    }
    return text;
}

}  // namespace

// The token and version are written as JSON string literals, quotes and escaping included, so the
// template line var TOKEN = __TOKEN__; becomes a plain JavaScript string assignment.
std::string bridge_script(const std::string& token, const std::string& version) {
    std::string script = replace_all(kBridgeTemplate, "__TOKEN__", nlohmann::json(token).dump());
    // The second pass runs on the already-substituted script, so it must not use a marker that the
    // token text could contain.
    return replace_all(std::move(script), "__VERSION__", nlohmann::json(version).dump());
}

// Either literal is valid JavaScript for the template's boolean.
std::string drag_region_script(bool release_at_press_point) {
    return replace_all(kDragTemplate, "__RELEASE_AT_PRESS_POINT__",
                       release_at_press_point ? "true" : "false");
}

}  // namespace lumora::bridge
