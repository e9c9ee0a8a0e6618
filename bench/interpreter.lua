-- The programs of bench/interpreter.cpp in Lua 5.4, written the way a Lua programmer
-- would (locals, numeric for loops, a local recursive function). Prints one line per
-- program: NAME MILLISECONDS (best of the given number of runs, default 5) RESULT.
-- A second argument runs only the program of that name.
local clock = os.clock
local runs = tonumber(arg and arg[1]) or 5
local only = arg and arg[2]

local programs = {}

programs[#programs + 1] = {"fib27", function()
  local function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
  end
  return fib(27)
end}

programs[#programs + 1] = {"loopSum", function()
  local s = 0
  for i = 1, 10000000 do s = s + i end
  return s
end}

programs[#programs + 1] = {"arraySum", function()
  local a = {}
  for i = 0, 99999 do a[i] = i end
  local s = 0
  for i = 0, 99999 do s = s + a[i] end
  return s
end}

programs[#programs + 1] = {"concat", function()
  local p, q = "item_", "value"
  local s
  for i = 0, 999999 do s = p .. q end
  return s
end}

programs[#programs + 1] = {"properties", function()
  local o = {x = 0}
  for i = 0, 999999 do o.x = o.x + 1 end
  return o.x
end}

programs[#programs + 1] = {"methods", function()
  local o = {v = 3}
  function o.get(self) return self.v end
  local s = 0
  for i = 0, 999999 do s = s + o:get() end
  return s
end}

programs[#programs + 1] = {"mathFloor", function()
  local s = 0
  for i = 0, 999999 do s = s + math.floor(i / 3) end
  return s
end}

programs[#programs + 1] = {"parseInt", function()
  local s = 0
  for i = 0, 999999 do s = s + tonumber("12345") end
  return s
end}

programs[#programs + 1] = {"clipX", function()
  local ball = {x = 0}
  ball.x = 0
  for i = 0, 99999 do ball.x = ball.x + 1 end
  return ball.x
end}

programs[#programs + 1] = {"dates", function()
  local s = 0
  for i = 0, 99999 do
    local t = os.time{year = 2004, month = i % 12 + 1, day = i % 28 + 1, hour = i % 24, min = i % 60}
    s = s + (os.date("*t", t).wday - 1) + #os.date("%a %b %d %H:%M:%S GMT%z %Y", t)
  end
  return s
end}

local text = "The quick brown fox jumps over the lazy dog"

programs[#programs + 1] = {"charCodeAt", function()
  local s = 0
  for i = 0, 999999 do s = s + string.byte(text, i % 43 + 1) end
  return s
end}

programs[#programs + 1] = {"indexOf", function()
  local s = 0
  for i = 0, 999999 do s = s + (string.find(text, "o", i % 20 + 1, true) - 1) end
  return s
end}

-- 100000 numbers (x = x * 16807 mod 2^31 - 1 from 42), and the text of each mod 1000000.
local numbers, strings = {}, {}
do
  local x = 42
  for i = 1, 100000 do
    x = x * 16807 % 2147483647
    numbers[i] = x
    strings[i] = tostring(x % 1000000)
  end
end

programs[#programs + 1] = {"sortNumeric", function()
  local a = table.move(numbers, 1, #numbers, 1, {})
  table.sort(a)
  return a[1] + a[50001] + a[100000]
end}

programs[#programs + 1] = {"sortCompare", function()
  local a = table.move(numbers, 1, #numbers, 1, {})
  table.sort(a, function(p, q) return p < q end)
  return a[1] + a[50001] + a[100000]
end}

programs[#programs + 1] = {"sortStrings", function()
  local a = table.move(strings, 1, #strings, 1, {})
  table.sort(a)
  return a[1] .. a[50001] .. a[100000]
end}

-- A text of about 1 MB: 145000 words "w" .. (i mod 100000) joined by commas.
local words = {}
for i = 0, 144999 do words[#words + 1] = "w" .. (i % 100000) end
local commaText = table.concat(words, ",")

programs[#programs + 1] = {"splitJoin", function()
  local parts = {}
  for word in string.gmatch(commaText, "[^,]+") do parts[#parts + 1] = word end
  local joined = table.concat(parts, ",")
  return #parts + #joined
end}

for _, program in ipairs(programs) do
  local name, body = program[1], program[2]
  if only and name ~= only then goto continue end
  local best, result = math.huge, nil
  for _ = 1, runs do
    local start = clock()
    result = body()
    best = math.min(best, (clock() - start) * 1000)
  end
  local shown = type(result) == "number" and string.format("%.0f", result) or tostring(result)
  print(string.format("%s %.3f %s", name, best, shown))
  ::continue::
end
