// The speaker: the program's tones through WebAudio. The audio device runs only while a beep
// sounds: the context is suspended when it has been silent a moment, so an idle page costs
// nothing.
import {$} from './ui.js';

const QUIET_MS = 300;  // silence after the last tone before the device is suspended

export class Sound {
  constructor() {
    this.audio = null;
    this.output = null;
    this.analyser = null;
    this.playEnd = 0;
    this.heard = 0;  // beeps the analyser heard
    this.quiet = null;
  }

  ensure() {
    if (!this.audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      this.audio = new Context();
      this.output = this.audio.createGain();
      this.output.gain.value = 0.12;
      this.analyser = this.audio.createAnalyser();
      // The analyser holds the last 0.7 s of samples, so a beep of a few milliseconds is
      // caught even when the page's timers run late on a busy machine.
      this.analyser.fftSize = 32768;
      this.output.connect(this.analyser);
      this.analyser.connect(this.audio.destination);
    }
    return true;
  }

  state() {
    return this.audio ? this.audio.state : 'none';
  }

  // Browsers start sound only after the user's input. The context is made then, suspended
  // until a tone plays; making it takes tens of milliseconds, so it waits until the input has
  // been handled.
  prepare() {
    if (this.audio) return;
    setTimeout(() => {
      if (this.ensure() && !this.sounding()) this.audio.suspend();
    }, 0);
  }

  sounding() {
    return this.audio && this.audio.currentTime < this.playEnd;
  }

  async play(tones) {
    if (!this.ensure()) return;
    clearTimeout(this.quiet);
    if (this.audio.state !== 'running') await this.audio.resume();
    const audio = this.audio;
    let t = Math.max(audio.currentTime + 0.01, this.playEnd);
    for (let i = 0; i + 2 < tones.length; i += 3) {
      const [frequency, seconds, sounding] = [tones[i], tones[i + 1], tones[i + 2]];
      if (frequency > 0 && sounding > 0) {
        const osc = audio.createOscillator();
        osc.type = 'square';
        osc.frequency.value = frequency;
        osc.connect(this.output);
        osc.start(t);
        osc.stop(t + sounding);
      }
      t += seconds;
    }
    this.playEnd = t;
    this.listen(t);
  }

  // Lights the speaker mark while the analyser hears the beep; then lets the device rest.
  listen(until) {
    const samples = new Uint8Array(this.analyser.fftSize);
    // The mark follows the last 46 ms; the count looks at everything the analyser holds.
    const recent = samples.length - Math.min(samples.length, Math.ceil(this.audio.sampleRate * 0.046));
    const held = samples.length / this.audio.sampleRate;
    let counted = false;
    const mark = $('speaker');
    const look = () => {
      this.analyser.getByteTimeDomainData(samples);
      let peak = 0, peakRecent = 0;
      for (let i = 0; i < samples.length; ++i) {
        const level = Math.abs(samples[i] - 128);
        peak = Math.max(peak, level);
        if (i >= recent) peakRecent = Math.max(peakRecent, level);
      }
      mark.classList.toggle('sounding', peakRecent > 8);
      if (peak > 8 && !counted) {
        counted = true;
        ++this.heard;
      }
      if (this.audio.currentTime < until + held) {
        setTimeout(look, 5);
      } else {
        mark.classList.remove('sounding');
        this.quiet = setTimeout(() => {
          if (!this.sounding()) this.audio.suspend();
        }, QUIET_MS);
      }
    };
    look();
  }
}
