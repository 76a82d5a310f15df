-- One step of the DAW test, run by scripts/test-daw.sh through ardour7-lua
-- (libardour without its GUI, on the Dummy audio backend). The step and its
-- settings come from the environment; what it finds goes to a result file as
-- "key=value" lines, which the shell script checks.
--   PLUMORA_DAW_STEP     "create" (a new session with Plumora on a MIDI track)
--                        or "reopen" (load the saved session)
--   PLUMORA_DAW_FOLDER   the session's folder; its name is the session's name
--   PLUMORA_DAW_FORMAT   "VST3" or "LV2"
--   PLUMORA_DAW_PLUGIN   the plug-in's name (VST3) or URI (LV2)
--   PLUMORA_DAW_PRESET   create: the name of the factory program to load
--   PLUMORA_DAW_CONTROL  the name of Ardour's control for the parameter under
--                        test (a VST3 parameter's name; "property-URI:symbol"
--                        for an LV2 parameter)
--   PLUMORA_DAW_VALUE    create: the value to set it to, in the control's units
--                        (VST3: normalised; LV2: the parameter's own)
--   PLUMORA_DAW_RESULT   the result file

local function setting (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

local step = setting ("PLUMORA_DAW_STEP")
local folder = setting ("PLUMORA_DAW_FOLDER")
local sessionName = folder:match ("([^/]+)/*$")
local format = setting ("PLUMORA_DAW_FORMAT")
local results = assert (io.open (setting ("PLUMORA_DAW_RESULT"), "a"))

local function report (key, value)
	results:write (key .. "=" .. tostring (value) .. "\n")
	results:flush ()
end

-- A parameter change from Lua reaches the plug-in in the audio callback (the
-- Dummy backend runs it in real time): give it a few cycles.
local function settle ()
	for _ = 1, 20 do ARDOUR.LuaAPI.wait_for_process_callback (1, 1000) end
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)

local pluginType = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local track
if step == "create" then
	assert (create_session (folder, sessionName, 48000), "could not create the session")
	local info = ARDOUR.LuaAPI.new_plugin_info (setting ("PLUMORA_DAW_PLUGIN"), pluginType)
	assert (not info:isnil (), "Ardour does not know the plug-in")
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
	                                       true, info, nil, nil, 1, "Plumora", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	track = tracks:front ()
	-- A note for the export, played into the plug-in ahead of it.
	local notes = ARDOUR.LuaAPI.new_luaproc (Session, "Plumora Test Notes")
	assert (not notes:isnil (), "the test-notes processor is missing")
	track:add_processor_by_index (notes, 0, nil, true)
else
	assert (load_session (folder, sessionName), "could not load the session")
	for route in Session:get_routes ():iter () do
		if route:name () == "Plumora" then track = route end
	end
end
assert (track, "no Plumora track")

local insert
for i = 0, 4 do
	local processor = track:nth_plugin (i)
	if processor:isnil () then break end
	local candidate = processor:to_insert ()
	if not candidate:isnil () and candidate:plugin (0):name () == "Plumora" then insert = candidate end
end
assert (insert, "Plumora is not on the track")
local plugin = insert:plugin (0)
report ("loaded", plugin:name ())
-- Ardour's control for the parameter under test: read and written the way
-- its mixer strip and automation do.
local automatable = insert:to_automatable ()
local function findControl (name)
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () and control:name () == name then return control end
	end
	error ("Ardour has no control named " .. name)
end
local control = findControl (setting ("PLUMORA_DAW_CONTROL"))
local controls = 0
for _ in automatable:all_automatable_params ():iter () do controls = controls + 1 end
report ("controls", controls)
local function currentValue () return string.format ("%.6g", control:get_value ()) end

if step == "create" then
	local preset = os.getenv ("PLUMORA_DAW_PRESET")
	if preset and preset ~= "" then
		local record = plugin:preset_by_label (preset)
		assert (record and record.valid, "no preset " .. preset)
		report ("preset", record.label)
		assert (plugin:load_preset (record), "the preset did not load")
		settle ()
		report ("program_value", currentValue ())
	end
	control:set_value (tonumber (setting ("PLUMORA_DAW_VALUE")), PBD.GroupControlDisposition.NoGroup)
	settle ()
	report ("edited_value", currentValue ())
	Session:save_state ("", false, false, false, false, false)
else
	settle ()
	report ("reopened_value", currentValue ())
end

-- The first two seconds, rendered through the master bus into the session's
-- export folder.
local export = Session:simple_export ()
export:set_name ("render")
export:set_folder (folder .. "/export")
export:set_range (0, 2 * 48000)
report ("outputs_connected", export:check_outputs ())
report ("exported", export:run_export ())
settle ()
report ("value_after_export", currentValue ())
Session:save_state ("", false, false, false, false, false)
close_session ()
results:close ()
