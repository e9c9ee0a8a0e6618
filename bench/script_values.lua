-- The operations of bench/script_values.cpp in Lua 5.4. Prints one line per figure:
-- NAME NANOSECONDS_PER_OPERATION LOOP_NANOSECONDS_PER_ITERATION
-- (the second figure is the same loop without the operation, for reference).
local clock = os.clock

local function timed(iterations, body)
  local start = clock()
  body(iterations)
  return (clock() - start) * 1e9 / iterations
end

local function report(name, iterations, body, empty)
  -- best of three, like a steady benchmark figure
  local best, bestEmpty = math.huge, math.huge
  for _ = 1, 3 do
    best = math.min(best, timed(iterations, body))
    bestEmpty = math.min(bestEmpty, timed(iterations, empty))
  end
  print(string.format("%s %.2f %.2f", name, best, bestEmpty))
end

local N = tonumber(arg and arg[1]) or 5000000

local function namedTable(count)
  local keys, t = {}, {}
  for i = 1, count do
    keys[i] = "p" .. i
    t[keys[i]] = i - 1
  end
  return keys, t
end

for _, count in ipairs({1, 10, 1000}) do
  local keys, t = namedTable(count)
  report("propertyGet/" .. count, N, function(n)
    local j, sum = 1, 0
    for _ = 1, n do
      sum = sum + t[keys[j]]
      j = j + 1
      if j > count then j = 1 end
    end
    return sum
  end, function(n)
    local j, sum = 1, 0
    for _ = 1, n do
      local k = keys[j]
      sum = sum + j
      j = j + 1
      if j > count then j = 1 end
    end
    return sum
  end)
  report("propertySet/" .. count, N, function(n)
    local j, v = 1, 0
    for _ = 1, n do
      t[keys[j]] = v
      v = v + 1
      j = j + 1
      if j > count then j = 1 end
    end
  end, function(n)
    local j, v = 1, 0
    for _ = 1, n do
      local k = keys[j]
      v = v + 1
      j = j + 1
      if j > count then j = 1 end
    end
  end)
end

do
  local base = {deep = 1}
  local current = base
  for _ = 1, 5 do
    current = setmetatable({}, {__index = current})
  end
  local start = current
  report("prototypeGet5", N, function(n)
    local sum = 0
    for _ = 1, n do sum = sum + start.deep end
    return sum
  end, function(n)
    local sum = 0
    for _ = 1, n do sum = sum + 1 end
    return sum
  end)
end

do
  local prefix, words = "item_", {}
  for i = 0, 99 do words[i + 1] = "word" .. i end
  report("stringConcatenate", N // 4, function(n)
    local j, total = 1, 0
    for _ = 1, n do
      local joined = prefix .. words[j]
      total = total + #joined
      j = j + 1
      if j > 100 then j = 1 end
    end
    return total
  end, function(n)
    local j, total = 1, 0
    for _ = 1, n do
      local w = words[j]
      total = total + #w
      j = j + 1
      if j > 100 then j = 1 end
    end
    return total
  end)
end

report("numberTextRoundTrip", N // 10, function(n)
  local sum = 0
  for x = 0, n - 1 do sum = sum + tonumber(tostring(x * 0.37)) end
  return sum
end, function(n)
  local sum = 0
  for x = 0, n - 1 do sum = sum + x * 0.37 end
  return sum
end)
