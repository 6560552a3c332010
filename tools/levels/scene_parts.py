"""The game's scene parts that every generator here builds with: material and
mesh assets, a mesh renderer, a box collider, a visual (an object with a
renderer) and a particle effect. It imports nothing of ours."""

def mat(name): return {"asset": "materials/game/%s.json" % name}
def mesh(name): return {"asset": "meshes/%s" % name}

def renderer(m, material, rid=None):
    c = {"type": "MeshRenderer", "fields": {"mesh": mesh(m), "materials": [mat(material)]}}
    if rid: c["id"] = rid
    return c

def box(size, center=None, trigger=False, cid=None, enabled=True):
    f = {"size": size}
    if center: f["center"] = center
    if trigger: f["isTrigger"] = True
    c = {"type": "BoxCollider", "fields": f}
    if cid: c["id"] = cid
    if not enabled: c["enabled"] = False
    return c

def visual(oid, m, material, position, scale, rotation=None, name=None, rid=None, **extra):
    o = {"id": oid, "name": name or oid, "position": position, "scale": scale,
         "components": [renderer(m, material, rid)]}
    if rotation: o["rotation"] = rotation
    o.update(extra)
    return o

def particles(pid, color_a, color_b, burst=0, rate=0, loop=False, speed=5, life=1.2, size=0.18,
              gravity=0.8, angle=35, play=False, maxp=300, position=(0, 0, 0), rotation=(-90, 0, 0), active=True):
    f = {"materials": [mat("confetti")], "playOnAwake": play, "loop": loop, "duration": 1.0,
         "startSpeed": speed, "startLifetime": life, "startSize": size, "endSize": size * 0.4,
         "gravityModifier": gravity, "shapeAngle": angle, "startColor": color_a, "endColor": color_b,
         "maxParticles": maxp, "emissionRate": rate, "burstCount": burst}
    o = {"id": pid, "name": pid, "position": list(position), "rotation": list(rotation),
         "components": [{"type": "ParticleSystem", "id": pid + "Fx", "fields": f}]}
    if not active: o["active"] = False
    return o
