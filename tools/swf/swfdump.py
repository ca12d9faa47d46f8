#!/usr/bin/env python3
"""Lists a movie's tags, sprites' tags indented: place tags with their filters, blend mode and
bitmap caching, the ids and bounds of definitions, and with -a the ActionScript 1/2 actions
disassembled (DoAction, DoInitAction, clip events).

usage: tools/swf/swfdump.py movie.swf [-a]
Standard library only; a reading aid, not a validator (a damaged tag ends the listing)."""
import sys, zlib, struct

TAGS = {0:'End',1:'ShowFrame',2:'DefineShape',4:'PlaceObject',5:'RemoveObject',6:'DefineBits',7:'DefineButton',
 8:'JPEGTables',9:'SetBackgroundColor',10:'DefineFont',11:'DefineText',12:'DoAction',13:'DefineFontInfo',
 14:'DefineSound',15:'StartSound',17:'DefineButtonSound',18:'SoundStreamHead',19:'SoundStreamBlock',
 20:'DefineBitsLossless',21:'DefineBitsJPEG2',22:'DefineShape2',24:'Protect',26:'PlaceObject2',28:'RemoveObject2',
 32:'DefineShape3',33:'DefineText2',34:'DefineButton2',35:'DefineBitsJPEG3',36:'DefineBitsLossless2',37:'DefineEditText',
 39:'DefineSprite',43:'FrameLabel',45:'SoundStreamHead2',46:'DefineMorphShape',48:'DefineFont2',56:'ExportAssets',
 59:'DoInitAction',60:'DefineVideoStream',61:'VideoFrame',62:'DefineFontInfo2',64:'EnableDebugger2',65:'ScriptLimits',
 66:'SetTabIndex',69:'FileAttributes',70:'PlaceObject3',71:'ImportAssets2',73:'DefineFontAlignZones',74:'CSMTextSettings',
 75:'DefineFont3',76:'SymbolClass',77:'Metadata',78:'DefineScalingGrid',82:'DoABC',83:'DefineShape4',84:'DefineMorphShape2',
 86:'DefineSceneAndFrameLabelData',87:'DefineBinaryData',88:'DefineFontName',90:'DefineBitsJPEG4',91:'DefineFont4'}

class R:
    def __init__(s, b, p=0): s.b=b; s.p=p; s.bit=0; s.cur=0
    def align(s): s.bit=0
    def u8(s): s.align(); v=s.b[s.p]; s.p+=1; return v
    def u16(s): s.align(); v=struct.unpack_from('<H',s.b,s.p)[0]; s.p+=2; return v
    def s16(s): s.align(); v=struct.unpack_from('<h',s.b,s.p)[0]; s.p+=2; return v
    def u32(s): s.align(); v=struct.unpack_from('<I',s.b,s.p)[0]; s.p+=4; return v
    def f32(s): s.align(); v=struct.unpack_from('<f',s.b,s.p)[0]; s.p+=4; return v
    def f64(s): s.align(); v=struct.unpack_from('<d',s.b,s.p)[0]; s.p+=8; return v
    def fixed(s): return s.u32()/65536.0 if False else struct.unpack('<i',struct.pack('<I',s.u32()))[0]/65536.0
    def fixed8(s): return s.s16()/256.0
    def ub(s,n):
        v=0
        for _ in range(n):
            if s.bit==0: s.cur=s.b[s.p]; s.p+=1; s.bit=8
            s.bit-=1; v=(v<<1)|((s.cur>>s.bit)&1)
        return v
    def sb(s,n):
        if n==0: return 0
        v=s.ub(n)
        if v & (1<<(n-1)): v-= 1<<n
        return v
    def string(s):
        s.align(); e=s.b.index(0,s.p); v=s.b[s.p:e].decode('utf-8','replace'); s.p=e+1; return v
    def rect(s):
        s.align(); n=s.ub(5); v=[s.sb(n) for _ in range(4)]; s.align(); return v
    def matrix(s):
        s.align(); a=d=1.0; b=c=0.0
        if s.ub(1): n=s.ub(5); a=s.sb(n)/65536; d=s.sb(n)/65536
        if s.ub(1): n=s.ub(5); b=s.sb(n)/65536; c=s.sb(n)/65536
        n=s.ub(5); tx=s.sb(n); ty=s.sb(n); s.align()
        return (a,b,c,d,tx,ty)
    def cxform(s, alpha):
        s.align(); ha=s.ub(1); hm=s.ub(1); n=s.ub(4); k=4 if alpha else 3
        m=[s.sb(n) for _ in range(k)] if hm else None
        a=[s.sb(n) for _ in range(k)] if ha else None
        s.align(); return (m,a)
    def rgba(s): return '#%02x%02x%02x%02x'%tuple(s.u8() for _ in range(4))

def filters(r):
    n=r.u8(); out=[]
    for _ in range(n):
        t=r.u8()
        if t==0:
            out.append(('DropShadow', dict(color=r.rgba(), blurX=r.fixed(), blurY=r.fixed(), angle=r.fixed(), dist=r.fixed(), strength=r.fixed8(), flags=bin(r.u8()))))
        elif t==1:
            out.append(('Blur', dict(blurX=r.fixed(), blurY=r.fixed(), flags=bin(r.u8()))))
        elif t==2:
            out.append(('Glow', dict(color=r.rgba(), blurX=r.fixed(), blurY=r.fixed(), strength=r.fixed8(), flags=bin(r.u8()))))
        elif t==3:
            out.append(('Bevel', dict(shadow=r.rgba(), highlight=r.rgba(), blurX=r.fixed(), blurY=r.fixed(), angle=r.fixed(), dist=r.fixed(), strength=r.fixed8(), flags=bin(r.u8()))))
        elif t in (4,7):
            k=r.u8(); cols=[r.rgba() for _ in range(k)]; rat=[r.u8() for _ in range(k)]
            out.append(('GradientGlow' if t==4 else 'GradientBevel', dict(colors=cols, ratios=rat, blurX=r.fixed(), blurY=r.fixed(), angle=r.fixed(), dist=r.fixed(), strength=r.fixed8(), flags=bin(r.u8()))))
        elif t==5:
            x=r.u8(); y=r.u8(); div=r.f32(); bias=r.f32(); m=[r.f32() for _ in range(x*y)]
            out.append(('Convolution', dict(x=x,y=y,div=div,bias=bias,m=m,default=r.rgba(),flags=bin(r.u8()))))
        elif t==6:
            out.append(('ColorMatrix', [round(r.f32(),4) for _ in range(20)]))
        else:
            out.append(('?%d'%t,None)); break
    return out

ACT={0x04:'NextFrame',0x05:'PrevFrame',0x06:'Play',0x07:'Stop',0x08:'ToggleQuality',0x09:'StopSounds',0x0A:'Add',0x0B:'Subtract',0x0C:'Multiply',0x0D:'Divide',0x0E:'Equals',0x0F:'Less',0x10:'And',0x11:'Or',0x12:'Not',0x13:'StringEquals',0x14:'StringLength',0x15:'StringExtract',0x17:'Pop',0x18:'ToInteger',0x1C:'GetVariable',0x1D:'SetVariable',0x20:'SetTarget2',0x21:'StringAdd',0x22:'GetProperty',0x23:'SetProperty',0x24:'CloneSprite',0x25:'RemoveSprite',0x26:'Trace',0x27:'StartDrag',0x28:'EndDrag',0x29:'StringLess',0x2A:'Throw',0x2B:'CastOp',0x2C:'ImplementsOp',0x30:'RandomNumber',0x31:'MBStringLength',0x32:'CharToAscii',0x33:'AsciiToChar',0x34:'GetTime',0x35:'MBStringExtract',0x36:'MBCharToAscii',0x37:'MBAsciiToChar',0x3A:'Delete',0x3B:'Delete2',0x3C:'DefineLocal',0x3D:'CallFunction',0x3E:'Return',0x3F:'Modulo',0x40:'NewObject',0x41:'DefineLocal2',0x42:'InitArray',0x43:'InitObject',0x44:'TypeOf',0x45:'TargetPath',0x46:'Enumerate',0x47:'Add2',0x48:'Less2',0x49:'Equals2',0x4A:'ToNumber',0x4B:'ToString',0x4C:'PushDuplicate',0x4D:'StackSwap',0x4E:'GetMember',0x4F:'SetMember',0x50:'Increment',0x51:'Decrement',0x52:'CallMethod',0x53:'NewMethod',0x54:'InstanceOf',0x55:'Enumerate2',0x60:'BitAnd',0x61:'BitOr',0x62:'BitXor',0x63:'BitLShift',0x64:'BitRShift',0x65:'BitURShift',0x66:'StrictEquals',0x67:'Greater',0x68:'StringGreater',0x69:'Extends',0x81:'GotoFrame',0x83:'GetURL',0x87:'StoreRegister',0x88:'ConstantPool',0x8A:'WaitForFrame',0x8B:'SetTarget',0x8C:'GoToLabel',0x8D:'WaitForFrame2',0x8E:'DefineFunction2',0x8F:'Try',0x94:'With',0x96:'Push',0x99:'Jump',0x9A:'GetURL2',0x9B:'DefineFunction',0x9D:'If',0x9E:'Call',0x9F:'GotoFrame2'}

def actions(b, indent='    '):
    p=0; pool=[]; lines=[]
    while p < len(b):
        op=b[p]; start=p; p+=1; ln=0
        if op==0: lines.append(indent+'%04x End'%start); break
        if op>=0x80: ln=struct.unpack_from('<H',b,p)[0]; p+=2
        data=b[p:p+ln]; p+=ln
        name=ACT.get(op,'op%02x'%op); arg=''
        r=R(data)
        try:
            if op==0x96:
                vals=[]
                while r.p<len(data):
                    t=r.u8()
                    if t==0: vals.append(repr(r.string()))
                    elif t==1: vals.append('%gf'%r.f32())
                    elif t==2: vals.append('null')
                    elif t==3: vals.append('undef')
                    elif t==4: vals.append('r%d'%r.u8())
                    elif t==5: vals.append('true' if r.u8() else 'false')
                    elif t==6:
                        lo=data[r.p:r.p+8]; v=struct.unpack('<d',lo[4:]+lo[:4])[0]; r.p+=8; vals.append('%r'%v)
                    elif t==7: vals.append(str(struct.unpack('<i',struct.pack('<I',r.u32()))[0]))
                    elif t==8: i=r.u8(); vals.append('c%d:%r'%(i,pool[i] if i<len(pool) else '?'))
                    elif t==9: i=r.u16(); vals.append('c%d:%r'%(i,pool[i] if i<len(pool) else '?'))
                arg=', '.join(vals)
            elif op==0x88:
                n=r.u16(); pool=[r.string() for _ in range(n)]; arg='%d'%n
            elif op in (0x99,0x9D): arg='%+d -> %04x'%(struct.unpack('<h',data)[0], p+struct.unpack('<h',data)[0])
            elif op==0x9B:
                nm=r.string(); n=r.u16(); ps=[r.string() for _ in range(n)]; sz=r.u16(); arg='%s(%s) size %d'%(nm,','.join(ps),sz)
            elif op==0x8E:
                nm=r.string(); n=r.u16(); regs=r.u8(); fl=r.u16(); ps=[]
                for _ in range(n): rg=r.u8(); ps.append('%s:r%d'%(r.string(),rg))
                sz=r.u16(); arg='%s(%s) regs %d flags %x size %d'%(nm,','.join(ps),regs,fl,sz)
            elif op==0x87: arg='r%d'%data[0]
            elif op in (0x83,): arg=repr(data)
            elif op==0x8C or op==0x8B: arg=repr(r.string())
            elif ln: arg=data.hex()
        except Exception as e:
            arg='?'+data.hex()
        lines.append(indent+'%04x %s %s'%(start,name,arg))
    return '\n'.join(lines)

def dump(b, indent='', opts=None):
    r=R(b); 
    while r.p < len(b):
        h=r.u16(); code=h>>6; ln=h&63
        if ln==63: ln=r.u32()
        body=b[r.p:r.p+ln]; r.p+=ln
        name=TAGS.get(code,'Tag%d'%code)
        t=R(body); extra=''
        try:
            if code in (26,70):
                f=t.u8(); f3=t.u8() if code==70 else 0
                d=t.u16(); parts=['depth=%d'%d]
                if f&1: parts.append('move')
                if code==70 and ((f3&8) or ((f3&0x10) and (f&2))): parts.append('class=%s'%t.string())
                if f&2: parts.append('char=%d'%t.u16())
                if f&4: parts.append('matrix=%s'%(tuple(round(x,4) for x in t.matrix()),))
                if f&8: parts.append('cx=%s'%(t.cxform(True),))
                if f&0x10: parts.append('ratio=%d'%t.u16())
                if f&0x20: parts.append('name=%s'%t.string())
                if f&0x40: parts.append('clipDepth=%d'%t.u16())
                if f3&1: parts.append('filters=%s'%filters(t))
                if f3&2: parts.append('blend=%d'%t.u8())
                if f3&4: parts.append('cacheAsBitmap=%d'%t.u8())
                if f3&0x20: parts.append('visible=%d'%t.u8())
                if f3&0x40: parts.append('bg=%s'%t.rgba())
                if f&0x80: parts.append('clipactions(%d bytes)'%(len(body)-t.p))
                extra=' '.join(parts)
            elif code==4:
                extra='char=%d depth=%d matrix=%s'%(t.u16(),t.u16(),t.matrix())
            elif code in (2,22,32,83,46,84,39,37,20,36,21,35,6,10,48,75,11,33,7,34,14,60):
                cid=t.u16(); extra='id=%d'%cid
                if code in (2,22,32,83,11,33,37): extra+=' bounds=%s'%t.rect()
                if code in (20,36): fmt=t.u8(); extra+=' fmt=%d %dx%d'%(fmt,t.u16(),t.u16())
                if code==37:
                    fl=t.u16(); extra+=' flags=%x'%fl
                    if fl&1: extra+=' font=%d h=%d'%(t.u16(),t.u16())
                    if fl&0x8000 and False: pass
            elif code==28: extra='depth=%d'%t.u16()
            elif code==5: extra='char=%d depth=%d'%(t.u16(),t.u16())
            elif code==9: extra='#%02x%02x%02x'%(body[0],body[1],body[2])
            elif code==43: extra=t.string()
            elif code==56:
                n=t.u16(); extra=', '.join('%d=%s'%(t.u16(),t.string()) for _ in range(n))
            elif code==78: extra='id=%d rect=%s'%(t.u16(),t.rect())
            elif code==69: extra='flags=%x'%body[0]
        except Exception as e: extra+=' (err %s)'%e
        print('%s%s(%d) len=%d %s'%(indent,name,code,ln,extra))
        if code==12 and opts.get('actions'): print(actions(body, indent+'    '))
        if code==59 and opts.get('actions'): print(indent+'  sprite %d'%struct.unpack_from('<H',body)[0]); print(actions(body[2:], indent+'    '))
        if code in (26,70) and (body[0]&0x80) and opts.get('actions'):
            # clip actions
            try:
                t.u16(); t.u32() if True else None
                while t.p < len(body):
                    ev=t.u32()
                    if ev==0: break
                    sz=t.u32(); rec=body[t.p:t.p+sz]; t.p+=sz
                    print(indent+'  onClipEvent %x'%ev); print(actions(rec, indent+'    '))
            except Exception: pass
        if code==39:
            sid=struct.unpack_from('<H',body)[0]
            dump(body[4:], indent+'    ', opts)
        if code==0: 
            if indent=='': break
            return

def main():
    path=sys.argv[1]; opts={'actions':'-a' in sys.argv}
    data=open(path,'rb').read()
    sig=data[:3]; ver=data[3]
    if sig==b'CWS': data=data[:8]+zlib.decompress(data[8:])
    r=R(data,8); rect=r.rect(); rate=r.u16()/256; cnt=r.u16()
    print('%s v%d frame=%s rate=%g frames=%d'%(sig.decode(),ver,[x/20 for x in rect],rate,cnt))
    dump(data[r.p:],'',opts)
main()
