-- The compiler's companion, run once before the theme script: the values a theme script may
-- use (Image.from, Color.rgb, Color.none), the header tables WidgetProps and Theme, and a new
-- table on first use for every other top-level name the script assigns into ("A" in "A.B = {").
-- It receives the compiler's host functions and returns the names of the tables it made for
-- the script; everything else it defines is the compiler's own and never reaches the skin.
local host = ...

local error, select, type, tostring, rawset, setmetatable, ipairs =
  error, select, type, tostring, rawset, setmetatable, ipairs
local mathType, floor, huge, toInteger = math.type, math.floor, math.huge, math.tointeger
local min = math.min
local format, sub, concat = string.format, string.sub, table.concat

local COMPONENT_NAMES = { "red", "green", "blue" }
local SHOWN_ARGUMENTS = 5

-- A short description of a value for a message.
local function describe(value)
  if type(value) == "string" then
    if #value > 40 then value = sub(value, 1, 40) .. "..." end
    return format("%q", value)
  end
  if type(value) == "number" then return tostring(value) end
  return "a " .. type(value)
end

local function describeArguments(...)
  local count = select("#", ...)
  if count == 0 then return "no argument" end
  local parts = {}
  for i = 1, min(count, SHOWN_ARGUMENTS) do parts[i] = describe((select(i, ...))) end
  if count > SHOWN_ARGUMENTS then parts[#parts + 1] = "..." end
  return format("%d argument%s: %s", count, count == 1 and "" or "s", concat(parts, ", "))
end

-- The number when it stands for an integer: 255 and 255.0 do, 2.5, infinity and "255" do not.
local function integral(value)
  local kind = mathType(value)
  if kind == "integer" then return value end
  if kind == "float" and value == floor(value) and value > -huge and value < huge then
    return value
  end
  return nil
end

local function rgb(...)
  if select("#", ...) ~= 3 then
    error("Color.rgb takes three integers (red, green, blue); got " .. describeArguments(...), 2)
  end
  local components = { ... }
  for i = 1, 3 do
    local value = integral(components[i])
    if value == nil then
      error(format("Color.rgb takes three integers (red, green, blue); the %s component %s is not one",
        COMPONENT_NAMES[i], describe(components[i])), 2)
    end
    if value < 0 or value > 255 then
      local clamped = value < 0 and 0 or 255
      host.warn(2, format("Color.rgb %s component %s is outside 0..255; clamped to %d",
        COMPONENT_NAMES[i], describe(value), clamped))
      value = clamped
    end
    components[i] = toInteger(value)
  end
  return host.rgb(components[1], components[2], components[3])
end

local function imageFrom(...)
  local path = ...
  if select("#", ...) ~= 1 or type(path) ~= "string" then
    error("Image.from takes one file path (a string); got " .. describeArguments(...), 2)
  end
  local image, problem = host.image(path)
  if image == nil then error(problem, 2) end
  return image
end

Image = { from = imageFrom }
Color = { rgb = rgb, none = host.none }

WidgetProps = {}
Theme = {}

-- Names that stay out of a theme script's reach; asking for one is an error, not a new table.
local unavailable = {}
for _, name in ipairs({ "io", "os", "package", "require", "debug", "load", "loadfile", "dofile",
  "loadstring", "collectgarbage", "getmetatable", "setmetatable", "rawset", "pcall", "xpcall",
  "coroutine", "print", "warn", "utf8" }) do
  unavailable[name] = true
end

setmetatable(_G, {
  __index = function(globals, name)
    if type(name) ~= "string" then return nil end
    if unavailable[name] then
      error(format("'%s' is not available to a theme script", name), 2)
    end
    local created = {}
    rawset(globals, name, created)
    return created
  end,
  __metatable = false,
})

return { "WidgetProps", "Theme" }
