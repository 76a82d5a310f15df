ardour {
	["type"]    = "dsp",
	name        = "Plumora Test Notes",
	category    = "Utility",
	license     = "MIT",
	author      = "Plumora",
	description = [[Plays one A4 while the transport rolls over the first second of the session, so an export of the session has a note to render.]]
}

-- The note, its velocity and where it sounds, in seconds from the session start.
local NOTE, VELOCITY = 69, 100
local NOTE_ON, NOTE_OFF = 0.05, 1.0

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
	local count = 1
	local function send (offset, status)
		midiout[count] = { time = offset + 1, data = { status, NOTE, VELOCITY } }
		count = count + 1
	end

	if not Session:transport_rolling () then return end
	local rate = Session:nominal_sample_rate ()
	local first = Session:transport_sample ()
	local on, off = math.floor (NOTE_ON * rate), math.floor (NOTE_OFF * rate)
	if on >= first and on < first + n_samples then send (on - first, 0x90) end
	if off >= first and off < first + n_samples then send (off - first, 0x80) end
end
