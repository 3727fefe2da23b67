// The show's picture on the page's canvas: a 4:3 box in the middle of the window, black
// bars around it (the page's background), scaled "sharp bilinear" as the desktop window
// is: each axis blown up by the smallest whole factor that reaches the box (every screen
// pixel copied), then smoothly down to the box, so every pixel comes out the same size,
// give or take one blended edge, and nothing is blurred.
//
// Two ways to draw it. WebGL 2 keeps the colour indices in a texture, takes only the
// changed rectangles into it, and a fragment shader looks up the palette and scales: the
// page hands the browser one small upload and one draw a frame. Where there is no WebGL
// 2, a 2D canvas: the changed pixels, converted to RGBA by the program, go to a canvas of
// the screen's size, are blown up by whole factors into the visible canvas, and the
// browser scales that smoothly to the box.
//
// Built into vurn-page.js before web_page.js (make_folder.py).
'use strict';

// The box in device pixels, where it lies, and the whole factors for a source of
// sw x sh.
function pictureBox(sw, sh) {
  const ratio = window.devicePixelRatio || 1;
  const W = Math.round(window.innerWidth * ratio), H = Math.round(window.innerHeight * ratio);
  const pw = Math.min(W, Math.floor(H * 4 / 3)), ph = Math.min(H, Math.floor(W * 3 / 4));
  return {
    ratio, W, H, pw, ph,
    fx: Math.max(1, Math.ceil(pw / sw)), fy: Math.max(1, Math.ceil(ph / sh)),
  };
}

function placeCanvas(canvas, box) {
  Object.assign(canvas.style, {
    width: box.pw / box.ratio + 'px', height: box.ph / box.ratio + 'px',
    left: (box.W - box.pw) / 2 / box.ratio + 'px', top: (box.H - box.ph) / 2 / box.ratio + 'px',
  });
}

// `frames` tells where the program keeps the frame it took: heap() (its memory now),
// indices() (the whole frame's colour indices), rgba() (the changed rectangles' RGBA
// pixels, converted when asked), palette() (768 bytes, R G B).
//
// A picture has: kind ('webgl' or '2d'); canvas (the one it draws on); show(w, h, rects), the frame just taken, a
// screen of w x h with the changed rectangles (x0, y0, x1, y1 inclusive, four ints
// each); layout(), after the window changed size; blownUp(), the picture at the whole
// factors before the smooth step ({width, height, fx, fy, data: RGBA rows from the top}),
// which shows every screen pixel exactly as its palette colour.
function makePicture(canvas, frames, {webgl = true} = {}) {
  if (webgl) {
    try {
      const gl = webglPicture(canvas, frames);
      if (gl) return gl;
    } catch (e) {
      // The canvas has a WebGL context now, and a canvas has only ever one kind: a new
      // one takes its place for the 2D picture.
      console.warn('vurn: ' + e.message + '; drawing on a 2D canvas instead');
      const fresh = canvas.cloneNode(false);
      canvas.replaceWith(fresh);
      canvas = fresh;
    }
  }
  return canvasPicture(canvas, frames);
}

const kVertexShader = `#version 300 es
// One triangle that covers the whole viewport.
void main() {
  gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0);
}`;

// Sharp bilinear with one filtered read: where an output pixel falls in the blown-up
// picture between two copies of one screen pixel, the read lands on that pixel's centre;
// only in the one blown-up pixel's width around a boundary between two screen pixels
// does it slide across, so the texture unit's own bilinear filter blends them there by
// just the weights that blowing up and then scaling down smoothly would give.
const kFragmentShader = `#version 300 es
precision highp float;
uniform sampler2D screen;  // the screen's pixels in their palette colours
uniform vec2 source;       // the screen's size
uniform vec2 picture;      // the box's size in pixels
out vec4 colour;

void main() {
  // The top row of the picture is the last row of the drawing buffer.
  vec2 p = vec2(gl_FragCoord.x, picture.y - gl_FragCoord.y) * source / picture;
  vec2 factor = max(vec2(1.0), ceil(picture / source));
  vec2 fromCentre = fract(p) - 0.5;
  vec2 copies = vec2(0.5) - 0.5 / factor;
  vec2 at = floor(p) + 0.5 + (fromCentre - clamp(fromCentre, -copies, copies)) * factor;
  colour = vec4(texture(screen, at / source).rgb, 1.0);
}`;

function webglPicture(canvas, frames) {
  const gl = canvas.getContext('webgl2', {
    alpha: false, antialias: false, depth: false, stencil: false,
    preserveDrawingBuffer: false, powerPreference: 'low-power',
  });
  if (!gl) return null;
  let sw = 0, sh = 0;  // the screen's size, and the index texture's
  let box = null;
  let program = null, screenTexture = null, locations = null;

  function compile(type, text) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, text);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
      throw new Error('the picture\'s shader: ' + gl.getShaderInfoLog(shader));
    }
    return shader;
  }

  // Everything the context holds; again after the context is lost and given back.
  function prepare() {
    program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, kVertexShader));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, kFragmentShader));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost()) {
      throw new Error('the picture\'s shaders: ' + gl.getProgramInfoLog(program));
    }
    gl.useProgram(program);
    locations = {source: gl.getUniformLocation(program, 'source'), picture: gl.getUniformLocation(program, 'picture')};
    gl.uniform1i(gl.getUniformLocation(program, 'screen'), 0);
    screenTexture = newTexture();
    sw = sh = 0;
  }

  function newTexture() {
    const t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
  }

  // The changed rectangles' RGBA pixels, which lie one after the other, each row by row.
  function upload(rects) {
    const heap = frames.heap();
    let at = frames.rgba();
    for (let i = 0; i < rects.length; i += 4) {
      const w = rects[i + 2] - rects[i] + 1, h = rects[i + 3] - rects[i + 1] + 1;
      gl.texSubImage2D(gl.TEXTURE_2D, 0, rects[i], rects[i + 1], w, h, gl.RGBA, gl.UNSIGNED_BYTE, heap, at);
      at += w * h * 4;
    }
  }

  function draw(width, height) {
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.uniform2i(locations.source, sw, sh);
    gl.uniform2i(locations.picture, width, height);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  const picture = {
    kind: 'webgl',
    canvas,
    show(w, h, rects) {
      if (gl.isContextLost()) return;
      if (w !== sw || h !== sh) {
        sw = w;
        sh = h;
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        upload(rects);
        picture.layout();
        return;
      }
      upload(rects);
      draw(box.pw, box.ph);
    },
    layout() {
      if (!sw || gl.isContextLost()) return;
      box = pictureBox(sw, sh);
      placeCanvas(canvas, box);
      if (canvas.width !== box.pw || canvas.height !== box.ph) {
        canvas.width = box.pw;
        canvas.height = box.ph;
      }
      draw(box.pw, box.ph);
    },
    blownUp() {
      const b = pictureBox(sw, sh), width = sw * b.fx, height = sh * b.fy;
      const target = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, target);
      gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, width, height);
      gl.bindTexture(gl.TEXTURE_2D, screenTexture);
      const fb = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
      gl.viewport(0, 0, width, height);
      gl.uniform2i(locations.source, sw, sh);
      gl.uniform2i(locations.picture, width, height);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      const bottomUp = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, bottomUp);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(fb);
      gl.deleteTexture(target);
      const data = new Uint8ClampedArray(bottomUp.length), row = width * 4;
      for (let y = 0; y < height; y++) data.set(bottomUp.subarray((height - 1 - y) * row, (height - y) * row), y * row);
      return {width, height, fx: b.fx, fy: b.fy, data};
    },
  };

  // A lost context (a GPU reset, the browser reclaiming memory) comes back empty: the
  // whole frame as last taken goes to it again.
  canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextrestored', () => {
    const w = sw, h = sh;
    prepare();
    if (w) picture.show(w, h, []);
  });

  prepare();
  return picture;
}

function canvasPicture(canvas, frames) {
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', {willReadFrequently: true});
  const shown = canvas.getContext('2d', {alpha: false});
  let fx = 1, fy = 1;
  let frameCopy = null;  // the whole frame as last shown

  function copyUp(x, y, w, h) {
    shown.imageSmoothingEnabled = false;
    shown.drawImage(source, x, y, w, h, x * fx, y * fy, w * fx, h * fy);
  }

  const picture = {
    kind: '2d',
    canvas,
    show(w, h, rects) {
      if (source.width !== w || source.height !== h) {
        source.width = w;
        source.height = h;
        picture.layout();
      }
      // The changed rectangles' pixels lie one after the other in the program's memory.
      // They go into a copy of the whole frame here, and from it to the canvas in one
      // call: the browser's cost is mostly per call (and an ImageData over the program's
      // memory would have it look at all of that memory each time).
      if (!frameCopy || frameCopy.width !== w || frameCopy.height !== h) frameCopy = new ImageData(w, h);
      const into = frameCopy.data;
      let at = frames.rgba();
      const heap = frames.heap();
      let x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (let i = 0; i < rects.length; i += 4) {
        const rx0 = rects[i], ry0 = rects[i + 1], rx1 = rects[i + 2], ry1 = rects[i + 3];
        const rowBytes = (rx1 - rx0 + 1) * 4;
        for (let y = ry0; y <= ry1; y++, at += rowBytes) into.set(heap.subarray(at, at + rowBytes), (y * w + rx0) * 4);
        x0 = Math.min(x0, rx0);
        y0 = Math.min(y0, ry0);
        x1 = Math.max(x1, rx1);
        y1 = Math.max(y1, ry1);
      }
      sourceContext.putImageData(frameCopy, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      copyUp(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    },
    layout() {
      const sw = source.width, sh = source.height;
      const box = pictureBox(sw, sh);
      placeCanvas(canvas, box);
      if (box.fx !== fx || box.fy !== fy || canvas.width !== sw * box.fx || canvas.height !== sh * box.fy) {
        fx = box.fx;
        fy = box.fy;
        canvas.width = sw * fx;
        canvas.height = sh * fy;
        copyUp(0, 0, sw, sh);
      }
    },
    blownUp() {
      return {width: canvas.width, height: canvas.height, fx, fy,
        data: shown.getImageData(0, 0, canvas.width, canvas.height).data};
    },
  };
  return picture;
}
